// The software path: the engine renders each frame into an image that the view paints.
#include "media/mpv_video_output.h"

#include "media/mpv_control_parts.h"
#include "media/mpv_frame_renderer.h"
#include "media/nsoplay_view.h"

#include <QObject>
#include <QPointer>

#include <mpv/render.h>

#include <atomic>

namespace kestova {

using namespace mpvcontrol;

namespace {

class SoftwareOutput final : public MpvVideoOutput {
public:
    explicit SoftwareOutput(mpv_render_context* render)
        : m_render(render)
        , m_renderer(std::make_unique<MpvFrameRenderer>(m_render, [this] { postFrame(); }))
    {
        m_renderer->setTargetSize(framePixels());
        mpv_render_context_set_update_callback(m_render, &SoftwareOutput::onRenderUpdate, this);
    }

    // The render context goes before the engine: freeing it waits for the engine's video
    // output, and no callback runs once the callback is cleared; the rendering thread stops
    // before it. Deleting the receiver afterwards drops a frame still on its way.
    ~SoftwareOutput() override
    {
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        m_renderer.reset();
        mpv_render_context_free(m_render);
    }
    SoftwareOutput(const SoftwareOutput&) = delete;
    SoftwareOutput& operator=(const SoftwareOutput&) = delete;

    void showOn(NSOPlayView& view) override
    {
        m_view = &view;
        m_renderer->setTargetSize(framePixels());
    }
    // A clip without a picture leaves the renderer idle by itself.
    void setPictureWanted(bool) override { }
    void noteLogMessage(const mpv_event_log_message&) override { }

private:
    static void onRenderUpdate(void* output)
    {
        static_cast<SoftwareOutput*>(output)->m_renderer->requestRender();
    }

    // Called on the rendering thread: the GUI thread shows the frame when it next takes events.
    void postFrame()
    {
        if (!m_framePosted.exchange(true))
            QMetaObject::invokeMethod(
                m_receiver.get(), [this] { presentFrame(); }, Qt::QueuedConnection);
    }

    void presentFrame()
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
    QSize framePixels() const
    {
        const QSize pixels = m_view ? m_view->framePixels() : QSize();
        return pixels.isEmpty() ? DesignSize : pixels;
    }

    // Lives in the GUI thread; the frames' queued calls go through it.
    std::unique_ptr<QObject> m_receiver = std::make_unique<QObject>();
    mpv_render_context* m_render;
    std::unique_ptr<MpvFrameRenderer> m_renderer;
    std::atomic<bool> m_framePosted { false };
    QPointer<NSOPlayView> m_view;
};

} // namespace

std::unique_ptr<MpvVideoOutput> makeSoftwareOutput(mpv_handle* mpv)
{
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW) },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    mpv_render_context* render = nullptr;
    if (mpv_render_context_create(&render, mpv, params) < 0)
        return nullptr;
    return std::make_unique<SoftwareOutput>(render);
}

} // namespace kestova
