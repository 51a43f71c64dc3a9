/*
 * Renders SVG resources into pixmaps sharp at the screen's scale, and shows them in labels sized
 * to fit.
 */
#include "ui/picture.h"

#include "platform/naming.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace kestova {

QPixmap artwork(const QString& name, const QSize& size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(QStringLiteral(":/art/%1.svg").arg(name));
    // At a ratio of 2, a 92 by 195 picture gets 184 by 390 device pixels; the painter still works
    // in logical units.
    QPixmap pixmap((QSizeF(size) * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QPixmap artwork(const QString& name, const QSize& size)
{
    return artwork(name, size, qApp->devicePixelRatio());
}

PictureBox::PictureBox(const QString& objectName, QWidget* parent)
    : QLabel(parent)
{
    nameControl(this, objectName);
}

void PictureBox::setPicture(const QPixmap& picture)
{
    setPixmap(picture);
    // Replaces any size set before the call.
    resize(picture.deviceIndependentSize().toSize());
}

} // namespace kestova
