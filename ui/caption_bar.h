#pragma once

#include <QWidget>

namespace kestova {

// The title bar of a dialog that asks for a title and no buttons in it. Window managers may draw
// buttons on any frame they draw (openbox always draws close, and a close that is refused does
// nothing), so such a dialog draws its own frame and title: the window's title on the active
// caption's colours, which moves the window when dragged.
class CaptionBar final : public QWidget {
    Q_OBJECT
public:
    explicit CaptionBar(QWidget* window);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The width of the raised border a dialog with a caption bar draws round itself, in pixels.
inline constexpr int DialogBorder = 3;

// Draws the raised fixed-dialog border round a window.
void paintDialogBorder(QWidget* window);

} // namespace kestova
