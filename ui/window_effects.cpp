#include "ui/window_effects.h"

#include "platform/twips.h"

#include <QWidget>
#include <QWindow>

namespace kestova {

void CenterForm(QWidget* window)
{
    const QSizeF screen = screenSizeTwips();
    moveTw(window, (screen.width() - twWidth(window)) / 2, (screen.height() - twHeight(window)) / 2);
}

// Setting the widget's flag hides a visible window; the QWindow's flags change the layer only.
static void setTopmost(QWidget* window, bool on)
{
    window->winId();
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    const QRect geometry = window->geometry();
    handle->setFlag(Qt::WindowStaysOnTopHint, on);
    window->setGeometry(geometry);
}

void MakeTopmost(QWidget* window) { setTopmost(window, true); }
void MakeNotTopmost(QWidget* window) { setTopmost(window, false); }

void AnimatePlayerWindow(QWidget* window, std::int16_t mode)
{
    if (mode == 0)
        window->show();
    else if (mode == 1)
        window->hide();
}

} // namespace kestova
