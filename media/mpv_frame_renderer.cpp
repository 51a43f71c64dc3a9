#include "media/mpv_frame_renderer.h"

#include <mpv/render.h>

#include <utility>

namespace kestova {

namespace {

// Frames waiting to be rendered into again; more than this are let go.
constexpr std::size_t MaxSpares = 2;

} // namespace

MpvFrameRenderer::MpvFrameRenderer(mpv_render_context* context, std::function<void()> frameReady)
    : m_context(context)
    , m_frameReady(std::move(frameReady))
    , m_thread([this] { run(); })
{
}

MpvFrameRenderer::~MpvFrameRenderer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void MpvFrameRenderer::requestRender()
{
    {
        const std::lock_guard lock(m_mutex);
        m_renderRequested = true;
    }
    m_wake.notify_one();
}

void MpvFrameRenderer::setTargetSize(const QSize& pixels)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_targetSize == pixels)
            return;
        m_targetSize = pixels;
        m_redrawRequested = true;
    }
    m_wake.notify_one();
}

QImage MpvFrameRenderer::takeFrame()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_ready, QImage());
}

void MpvFrameRenderer::recycle(QImage frame)
{
    const std::lock_guard lock(m_mutex);
    if (!frame.isNull() && m_spares.size() < MaxSpares)
        m_spares.push_back(std::move(frame));
}

// No lock is held while the engine is called: the engine calls requestRender() from within.
void MpvFrameRenderer::run()
{
    bool rendered = false;
    for (;;) {
        bool redraw = false;
        QSize size;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(
                lock, [this] { return m_stopping || m_renderRequested || m_redrawRequested; });
            if (m_stopping)
                return;
            m_renderRequested = false;
            redraw = std::exchange(m_redrawRequested, false);
            size = m_targetSize;
        }
        // The engine wants its update asked for after every call for a render.
        const bool newFrame = mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME;
        // A new size draws the last frame again; before the first frame there is nothing to draw.
        if (size.isEmpty() || !(newFrame || (redraw && rendered)))
            continue;
        QImage target = spareBuffer(size);
        render(target);
        rendered = true;
        {
            const std::lock_guard lock(m_mutex);
            std::swap(m_ready, target);
            if (!target.isNull() && m_spares.size() < MaxSpares)
                m_spares.push_back(std::move(target));
        }
        m_frameReady();
    }
}

QImage MpvFrameRenderer::spareBuffer(const QSize& pixels)
{
    {
        const std::lock_guard lock(m_mutex);
        while (!m_spares.empty()) {
            QImage spare = std::move(m_spares.back());
            m_spares.pop_back();
            if (spare.size() == pixels)
                return spare;
        }
    }
    QImage buffer(pixels, QImage::Format_RGB32);
    buffer.fill(Qt::black);
    return buffer;
}

void MpvFrameRenderer::render(QImage& target)
{
    int size[2] = { target.width(), target.height() };
    size_t stride = static_cast<size_t>(target.bytesPerLine());
    // The engine's video output has timed the frame already.
    int blockForTargetTime = 0;
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_SW_SIZE, size },
        { MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0") },
        { MPV_RENDER_PARAM_SW_STRIDE, &stride },
        { MPV_RENDER_PARAM_SW_POINTER, target.bits() },
        { MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    mpv_render_context_render(m_context, params);
}

} // namespace kestova
