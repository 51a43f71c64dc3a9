/*
 * Keeps a window at a constant distance from the pointer by filtering the application's mouse
 * events until a release. Each event is passed on, so widgets still see it.
 */
#include "ui/controls/window_mover.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace kestova {

WindowMover::WindowMover(QWidget* window, const QPoint& globalPressPos)
    : QObject(window)
    , m_window(window)
    , m_offset(globalPressPos - window->pos())
{
    QCoreApplication::instance()->installEventFilter(this);
}

void WindowMover::follow(QWidget* window, const QPoint& globalPressPos)
{
    new WindowMover(window, globalPressPos);
}

bool WindowMover::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        // Pressed at x 110 on a window at 100, the offset is 10; a pointer at 150 puts the window
        // at 140.
        m_window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_offset);
        return false;
    case QEvent::MouseButtonRelease:
        QCoreApplication::instance()->removeEventFilter(this);
        // Deferred, because this object's own filter is still running.
        deleteLater();
        return false;
    default:
        return false;
    }
}

} // namespace kestova
