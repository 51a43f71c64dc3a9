// The engine's own path: its X11 video output draws into the view's window.
//
// Handing each software-rendered frame to the GUI thread and through Qt's backing store to the
// X server makes playing cost about a quarter more than with the engine's own X11 output, which
// puts the frame into the window from its video thread. So on X11 the view gets a window of its
// own, and the engine draws into that (into a window inside it that follows its size).
#include "media/mpv_video_output.h"

#include "media/mpv_control_parts.h"
#include "media/nsoplay_view.h"
#include "platform/log.h"

#include <QPointer>

#include <mpv/client.h>

namespace kestova {

using namespace mpvcontrol;

namespace {

class EngineWindowOutput final : public MpvVideoOutput {
public:
    explicit EngineWindowOutput(mpv_handle* mpv)
        : m_mpv(mpv)
    {
    }
    ~EngineWindowOutput() override
    {
        if (m_view)
            m_view->setOnGoing({});
    }
    EngineWindowOutput(const EngineWindowOutput&) = delete;
    EngineWindowOutput& operator=(const EngineWindowOutput&) = delete;

    // The engine's window inside the view follows its size by itself.
    void showOn(NSOPlayView& view) override
    {
        m_view = &view;
        if (m_wanted)
            giveView();
    }

    // A clip without a picture has nothing to draw: the video output would only keep waking.
    void setPictureWanted(bool wanted) override
    {
        m_wanted = wanted;
        if (wanted)
            giveView();
        else
            release();
    }

    // The engine's own line once its video output has shown a clip's first frame, the line the
    // benchmark's reference is timed by.
    void noteLogMessage(const mpv_event_log_message& message) override
    {
        if (!m_awaitingFirstFrame || qstrcmp(message.prefix, "cplayer") != 0
            || !QByteArrayView(message.text).startsWith("first video frame after restart shown"))
            return;
        m_awaitingFirstFrame = false;
        mpv_request_log_messages(m_mpv, EngineLogLevel);
        if (m_view)
            m_view->engineShowedFrame();
    }

private:
    void giveView()
    {
        if (m_drawing || !m_view)
            return;
        m_view->setAttribute(Qt::WA_NativeWindow);
        const QByteArray window = QByteArray::number(quint64(m_view->winId()));
        // The video output is set up at once, not when the first clip opens: it takes a while.
        if (mpv_set_property_string(m_mpv, "wid", window.constData()) < 0
            || mpv_set_property_string(m_mpv, "vo", "x11") < 0
            || mpv_set_property_string(m_mpv, "force-window", "yes") < 0) {
            qCWarning(lcPlatform) << "The media engine takes no window to draw into.";
            return;
        }
        m_drawing = true;
        // A window that goes while the engine draws into it would take the engine's video
        // output down with it: the engine lets go of it first, and plays on without a picture.
        m_view->setOnGoing([this] { release(); });
        if (m_view->tracesFirstFrame()) {
            m_awaitingFirstFrame = true;
            mpv_request_log_messages(m_mpv, "v");
        }
    }

    // The engine's video output stops drawing and lets go of its window: it would otherwise
    // keep running while the windows close.
    void release()
    {
        if (!m_drawing)
            return;
        mpv_set_property_string(m_mpv, "force-window", "no");
        mpv_set_property_string(m_mpv, "vo", "null");
        m_drawing = false;
    }

    mpv_handle* m_mpv;
    QPointer<NSOPlayView> m_view;
    bool m_wanted = true;
    bool m_drawing = false;
    bool m_awaitingFirstFrame = false;
};

} // namespace

std::unique_ptr<MpvVideoOutput> makeEngineWindowOutput(mpv_handle* mpv)
{
    return std::make_unique<EngineWindowOutput>(mpv);
}

} // namespace kestova
