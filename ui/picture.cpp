#include "ui/picture.h"

#include "platform/naming.h"

#include <QPainter>
#include <QSvgRenderer>

namespace kestova {

QPixmap artwork(const QString& name, const QSize& pixels)
{
    QSvgRenderer renderer(QStringLiteral(":/art/%1.svg").arg(name));
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

PictureBox::PictureBox(const QString& objectName, QWidget* parent)
    : QLabel(parent)
{
    nameControl(this, objectName);
}

void PictureBox::setPicture(const QPixmap& picture)
{
    setPixmap(picture);
    resize(picture.size());
}

} // namespace kestova
