#pragma once

#include <QLabel>
#include <QPixmap>

namespace kestova {

// Renders one of the program's SVG pictures (":/art/NAME.svg") at a size in logical pixels,
// with as many device pixels to each as the screens have, so it stays sharp when scaled.
QPixmap artwork(const QString& name, const QSize& size);
QPixmap artwork(const QString& name, const QSize& size, qreal devicePixelRatio);

// A picture box or image control: shows a picture at its own size, no events of its own.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    PictureBox(const QString& objectName, QWidget* parent);
    void setPicture(const QPixmap& picture);
};

} // namespace kestova
