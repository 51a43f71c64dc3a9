/*
 * Keeps one image that frameBuffer() hands out for rendering and paintEvent() stretches over the
 * widget, which is plain black until the first frameBuffer() call.
 */
#include "platform/nsoplay_view.h"

#include "platform/naming.h"

#include <QPainter>

namespace kestova {

NSOPlayView::NSOPlayView(QWidget* host)
    : QWidget(host)
{
    nameControl(this, QStringLiteral("oNSP"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt no longer clears the background, so paintEvent() must cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& NSOPlayView::frameBuffer()
{
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    // A 640x360 widget at ratio 1.5 needs 960x540 pixels; a change of size discards the old
    // picture.
    if (m_frame.size() != pixels) {
        m_frame = QImage(pixels, QImage::Format_RGB32);
        m_frame.fill(Qt::black);
        m_frame.setDevicePixelRatio(devicePixelRatioF());
    }
    return m_frame;
}

void NSOPlayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_frame.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_frame);
}

} // namespace kestova
