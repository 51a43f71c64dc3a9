// The libmpv control's picture: its shown size, the view on its window, the frames rendered for
// it or the engine's own drawing into it, and the first frame's note for the view's trace.
#include "media/nsoplay_location.h"
#include "media/nsoplay_mpv.h"

#include "platform/errors.h"
#include "media/mpv_control_parts.h"
#include "media/mpv_frame_renderer.h"
#include "platform/twips.h"

#include <QGuiApplication>

#include <mpv/client.h>
#include <mpv/render.h>

#include <cmath>

namespace kestova {

using namespace mpvcontrol;

namespace {

// The control's design size on its window, in pixels (675 x 450 twips).
constexpr QSize DesignSize(45, 30);

} // namespace

void MpvPlayerControl::setDisplaySize(DisplaySize size)
{
    if (size != DisplaySize::Own && size != DisplaySize::Half && size != DisplaySize::Double)
        fail(InvalidValueError,
            QCoreApplication::translate("kestova::Errors", "The display size must be 0, 1 or 2."));
    m_displaySize = size;
    resizeView();
}

QSize MpvPlayerControl::shownSize() const
{
    if (!m_loaded)
        return DesignSize;
    const double factor = DisplayFactor(m_displaySize);
    return QSize(static_cast<int>(std::lround(m_picture.width() * factor)),
        static_cast<int>(std::lround(m_picture.height() * factor)));
}

void MpvPlayerControl::resizeView()
{
    if (m_view)
        m_view->setGeometry(QRect(QPoint(0, 0), shownSize()));
    if (m_renderer)
        m_renderer->setTargetSize(framePixels());
}

double MpvPlayerControl::width()
{
    return pixelsToTwips(shownSize().width());
}

double MpvPlayerControl::height()
{
    return pixelsToTwips(shownSize().height());
}

int MpvPlayerControl::pictureHeight()
{
    requireMedia();
    return m_picture.height();
}

int MpvPlayerControl::pictureWidth()
{
    requireMedia();
    return m_picture.width();
}

void MpvPlayerControl::attachView(QWidget* host)
{
    if (!m_view)
        m_view = new NSOPlayView(host);
    else
        m_view->setParent(host);
    resizeView();
    m_view->show();
    giveViewToEngine();
}

// Handing each software-rendered frame to the GUI thread and through Qt's backing store to
// the X server makes playing cost about a quarter more than with the engine's own X11 output,
// which puts the frame into the window from its video thread. So on X11 the view gets a window
// of its own, and the engine draws into that (into a window inside it that follows its size).
// Every other display keeps the software path.
bool MpvPlayerControl::engineCanDraw() const
{
    return m_settings.engineWindow && QGuiApplication::platformName() == QLatin1String("xcb");
}

void MpvPlayerControl::giveViewToEngine()
{
    if (m_engineDraws || !m_view || !m_video || !engineCanDraw())
        return;
    m_view->setAttribute(Qt::WA_NativeWindow);
    const QByteArray window = QByteArray::number(quint64(m_view->winId()));
    // The video output is set up at once, not when the first clip opens: it takes a while.
    if (mpv_set_property_string(m_mpv, "wid", window.constData()) < 0
        || mpv_set_property_string(m_mpv, "vo", "x11") < 0
        || mpv_set_property_string(m_mpv, "force-window", "yes") < 0) {
        // Rendered in software after all.
        if (!m_render)
            createRenderContext();
        mpv_set_property_string(m_mpv, "vo", "libmpv");
        return;
    }
    m_engineDraws = true;
    // A window that goes while the engine draws into it would take the engine's video output
    // down with it: the engine lets go of it first, and plays on without a picture.
    m_view->setOnGoing([this] { releaseVideoOutput(); });
    if (m_view->tracesFirstFrame()) {
        m_awaitingFirstFrame = true;
        mpv_request_log_messages(m_mpv, "v");
    }
}

// The engine's video output stops drawing and lets go of its window: it would otherwise keep
// running while the windows close.
void MpvPlayerControl::releaseVideoOutput()
{
    if (!m_engineDraws)
        return;
    mpv_set_property_string(m_mpv, "force-window", "no");
    mpv_set_property_string(m_mpv, "vo", "null");
    m_engineDraws = false;
}

// The engine's own line once its video output has shown a clip's first frame, the line the
// benchmark's reference is timed by.
void MpvPlayerControl::noteShownFrame(const mpv_event& event)
{
    const auto* message = static_cast<const mpv_event_log_message*>(event.data);
    if (!m_awaitingFirstFrame || qstrcmp(message->prefix, "cplayer") != 0
        || !QByteArrayView(message->text).startsWith("first video frame after restart shown"))
        return;
    m_awaitingFirstFrame = false;
    mpv_request_log_messages(m_mpv, EngineLogLevel);
    if (m_view)
        m_view->engineShowedFrame();
}

void MpvPlayerControl::onRenderUpdate(void* control)
{
    static_cast<MpvPlayerControl*>(control)->m_renderer->requestRender();
}

// Called on the rendering thread: the GUI thread shows the frame when it next takes events.
void MpvPlayerControl::postFrame()
{
    if (!m_framePosted.exchange(true))
        QMetaObject::invokeMethod(
            m_receiver.get(), [this] { presentFrame(); }, Qt::QueuedConnection);
}

void MpvPlayerControl::presentFrame()
{
    m_framePosted = false;
    QImage frame = m_renderer->takeFrame();
    if (frame.isNull())
        return;
    if (m_view)
        frame = m_view->showFrame(std::move(frame));
    else
        m_renderer->setTargetSize(framePixels());
    m_renderer->recycle(std::move(frame));
}

// Without a view the frames are still taken, or the engine's video output would stall.
QSize MpvPlayerControl::framePixels() const
{
    const QSize pixels = m_view ? m_view->framePixels() : QSize();
    return pixels.isEmpty() ? DesignSize : pixels;
}

} // namespace kestova
