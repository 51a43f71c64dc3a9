#include "ui/controls/picture_button.h"

#include "platform/naming.h"
#include "platform/twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace kestova {

PictureButton::PictureButton(const QString& name, QWidget* parent)
    : QWidget(parent)
{
    nameControl(this, name);
    // A press on a button, also a disabled one, never reaches the face behind it.
    setAttribute(Qt::WA_NoMousePropagation);
}

void PictureButton::setPictures(
    const QPixmap& released, const QPixmap& pressed, const QPixmap& disabled)
{
    m_released = released;
    m_pressed = pressed;
    m_disabled = disabled.isNull() ? released : disabled;
    update();
}

void PictureButton::setValue(bool pressed)
{
    if (m_value == pressed)
        return;
    m_value = pressed;
    update();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    const QPixmap& picture = !isEnabled() ? m_disabled : m_value ? m_pressed : m_released;
    QPainter painter(this);
    const QPoint corner((width() - picture.width()) / 2, (height() - picture.height()) / 2);
    painter.drawPixmap(corner, picture);
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    setValue(true);
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    QPointer<PictureButton> self(this);
    Q_EMIT mouseUp(event->position().x() * TwipsPerPixel, event->position().y() * TwipsPerPixel);
    // A release away from the button runs nothing; the button still springs back rather than
    // stay drawn pressed.
    if (self)
        setValue(false);
}

} // namespace kestova
