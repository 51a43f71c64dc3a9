#pragma once

#include <QImage>
#include <QWidget>

namespace kestova {

// The player control's picture area: a plain widget that shows the last frame the control has
// rendered into it. It handles no mouse events, so clicks fall through to the video window.
class NSOPlayView final : public QWidget {
    Q_OBJECT
public:
    explicit NSOPlayView(QWidget* host);

    // The buffer the next frame is rendered into, sized to the widget in device pixels.
    QImage& frameBuffer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
};

} // namespace kestova
