/*
 * Paints the last picture given to showFrame(), or black while there is none. Where the engine
 * draws by itself, engineShowedFrame() only marks that a frame exists. Both schedule a repaint,
 * and the first paint after either one notes the time if a trace file is named.
 */
#include "media/nsoplay_view.h"

#include "platform/naming.h"

#include <QFile>
#include <QPainter>

#include <ctime>
#include <utility>

namespace kestova {

NSOPlayView::NSOPlayView(QWidget* host)
    : QWidget(host)
#ifdef KESTOVA_FIRST_FRAME_TRACE
    , m_firstFrameTrace(qEnvironmentVariable("KESTOVA_TRACE_FIRST_FRAME"))
#endif
{
    nameControl(this, QStringLiteral("oNSP"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then leaves the background unerased, so paintEvent() has to cover the whole rectangle in
    // both of its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

NSOPlayView::~NSOPlayView()
{
    if (m_onGoing)
        m_onGoing();
}

QSize NSOPlayView::framePixels() const
{
    // A 320 x 240 widget at a ratio of 1.5 gives 480 x 360.
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

QImage NSOPlayView::showFrame(QImage frame)
{
    frame.setDevicePixelRatio(devicePixelRatioF());
    std::swap(m_frame, frame);
    m_hasFrame = true;
    update();
    return frame;
}

void NSOPlayView::engineShowedFrame()
{
    m_hasFrame = true;
    update();
}

void NSOPlayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_frame.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_frame);
    if (m_hasFrame && !m_firstFrameTrace.isEmpty())
        traceFirstFrame();
}

// The same clock as the benchmark's own, which notes when it started the program.
void NSOPlayView::traceFirstFrame()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    QFile trace(m_firstFrameTrace);
    if (trace.open(QIODevice::WriteOnly | QIODevice::Truncate))
        trace.write(QByteArray::number(double(now.tv_sec) + now.tv_nsec / 1e9, 'f', 6) + '\n');
    // Cleared even when the file could not be opened, so there is one attempt.
    m_firstFrameTrace.clear();
}

} // namespace kestova
