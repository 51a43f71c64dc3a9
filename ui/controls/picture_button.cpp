#include "ui/controls/picture_button.h"

#include "platform/naming.h"
#include "platform/twips.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace kestova {

namespace {

// What assistive tools see of a picture button: a push button with its name, its enabled state
// and a press action that works as a click on it does.
class PictureButtonAccessible final : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(PictureButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            static_cast<PictureButton*>(widget())->press();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (className == QLatin1String(PictureButton::staticMetaObject.className()))
        return new PictureButtonAccessible(static_cast<PictureButton*>(object));
    return nullptr;
}

} // namespace

PictureButton::PictureButton(const QString& name, QWidget* parent)
    : QWidget(parent)
{
    static const bool accessible = (QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(accessible);
    nameControl(this, name);
    // A press on a button, also a disabled one, never reaches the face behind it.
    setAttribute(Qt::WA_NoMousePropagation);
}

void PictureButton::setPictures(
    const QPixmap& released, PictureSource pressed, PictureSource disabled)
{
    m_released = released;
    m_pressed = QPixmap();
    m_disabled = QPixmap();
    m_pressedSource = std::move(pressed);
    m_disabledSource = std::move(disabled);
    update();
}

const QPixmap& PictureButton::shownPicture()
{
    if (!isEnabled() && m_disabledSource) {
        if (m_disabled.isNull())
            m_disabled = m_disabledSource();
        return m_disabled;
    }
    if (isEnabled() && m_value && m_pressedSource) {
        if (m_pressed.isNull())
            m_pressed = m_pressedSource();
        return m_pressed;
    }
    return m_released;
}

void PictureButton::setValue(bool pressed)
{
    if (m_value == pressed)
        return;
    m_value = pressed;
    update();
}

void PictureButton::press()
{
    if (!isEnabled())
        return;
    // Later, so that the assistive tool has its answer before a command that waits or ends the
    // program runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isEnabled())
                Q_EMIT mouseUp(width() * TwipsPerPixel / 2, height() * TwipsPerPixel / 2);
        },
        Qt::QueuedConnection);
}

void PictureButton::paintEvent(QPaintEvent*)
{
    const QPixmap& picture = shownPicture();
    // Pictures carry their device pixel ratio: the corner is placed in logical pixels.
    const QSize size = picture.deviceIndependentSize().toSize();
    QPainter painter(this);
    painter.drawPixmap(
        QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), picture);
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
