#pragma once

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct mpv_render_context;

namespace kestova {

// Renders the engine's frames in software on a thread of its own. The engine's video output
// waits for each frame to be rendered before it goes on; rendered on the GUI thread, a frame
// would wait whenever that thread waits for the engine (a property read, a command), and the
// engine would hold both for a fifth of a second until its output gave up.
//
// Each rendered frame is handed over through frameReady, called on the rendering thread; the
// GUI thread then takes it with takeFrame() and gives the frame it no longer shows back with
// recycle(), so that the same few buffers go round.
class MpvFrameRenderer {
public:
    MpvFrameRenderer(mpv_render_context* context, std::function<void()> frameReady);
    // Stops the thread. The engine must call no more for renders by then.
    ~MpvFrameRenderer();
    MpvFrameRenderer(const MpvFrameRenderer&) = delete;
    MpvFrameRenderer& operator=(const MpvFrameRenderer&) = delete;

    // The engine has something new to show; safe from the engine's own callback.
    void requestRender();
    // Frames are rendered at this size in pixels from now on; a new size renders the picture
    // again at once, also while paused.
    void setTargetSize(const QSize& pixels);

    // The latest frame not taken yet, or a null image.
    QImage takeFrame();
    // A frame that is no longer shown, to render into again.
    void recycle(QImage frame);

private:
    void run();
    QImage spareBuffer(const QSize& pixels);
    void render(QImage& target);

    mpv_render_context* m_context;
    std::function<void()> m_frameReady;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_renderRequested = false;
    bool m_redrawRequested = false;
    bool m_stopping = false;
    QSize m_targetSize;
    QImage m_ready;
    std::vector<QImage> m_spares;

    std::thread m_thread;
};

} // namespace kestova
