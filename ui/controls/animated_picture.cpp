/*
 * Draws one picture of a list at the widget's top left corner. The number is stored unchecked and
 * judged only at painting, so list and number may be set in either order.
 */
#include "ui/controls/animated_picture.h"

#include "platform/naming.h"

#include <QPainter>

namespace kestova {

AnimatedPicture::AnimatedPicture(const QString& name, QWidget* parent)
    : QWidget(parent)
{
    nameControl(this, name);
}

void AnimatedPicture::setPictures(const QList<QPixmap>& pictures)
{
    m_pictures = pictures;
    update();
}

void AnimatedPicture::setPictureNumber(int number)
{
    if (m_number == number)
        return;
    m_number = number;
    update();
}

void AnimatedPicture::paintEvent(QPaintEvent*)
{
    if (m_pictures.isEmpty())
        return;
    // With six pictures, 6 draws index 5, while 0 and 7 draw index 0.
    const bool known = m_number >= 1 && m_number <= m_pictures.size();
    QPainter(this).drawPixmap(0, 0, m_pictures.at(known ? m_number - 1 : 0));
}

} // namespace kestova
