#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace kestova {

// Moves a window with the mouse from a press until the next release of any mouse button, for
// window systems that cannot move a window themselves.
class WindowMover : public QObject {
    Q_OBJECT
public:
    // Starts following the mouse; the mover lets itself go at the release.
    static void follow(QWidget* window, const QPoint& globalPressPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowMover(QWidget* window, const QPoint& globalPressPos);

    QWidget* m_window;
    QPoint m_offset;
};

} // namespace kestova
