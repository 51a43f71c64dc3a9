#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

namespace kestova {

// The player control's picture area: a plain widget that shows the last frame the control has
// rendered into it. It handles no mouse events, so clicks fall through to the video window.
//
// In a build with KESTOVA_FIRST_FRAME_TRACE on (the benchmarks' build) and with
// KESTOVA_TRACE_FIRST_FRAME=FILE in the environment, the first paint that shows a frame writes
// the monotonic clock (CLOCK_MONOTONIC, in seconds) into FILE.
class NSOPlayView final : public QWidget {
    Q_OBJECT
public:
    explicit NSOPlayView(QWidget* host);
    ~NSOPlayView() override;

    // Runs as the widget goes, while its window still exists.
    void setOnGoing(std::function<void()> onGoing) { m_onGoing = std::move(onGoing); }

    // The size in device pixels at which frames are to be rendered for the widget.
    QSize framePixels() const;

    // Shows a rendered frame and gives back the one shown until now, or a null image.
    QImage showFrame(QImage frame);

    // Where the engine draws into the widget's window itself: it has shown a frame there.
    void engineShowedFrame();
    bool tracesFirstFrame() const { return !m_firstFrameTrace.isEmpty(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void traceFirstFrame();

    QImage m_frame;
    bool m_hasFrame = false;
    QString m_firstFrameTrace; // emptied once the first frame has been noted
    std::function<void()> m_onGoing;
};

} // namespace kestova
