#include "ui/frm_event_loop.h"

#include "core/window_registry.h"
#include "platform/events.h"
#include "platform/naming.h"
#include "platform/nsoplay.h"
#include "platform/twips.h"
#include "platform/window_hints.h"

#include <QCloseEvent>

namespace kestova {

FrmEventLoop::FrmEventLoop(NSOPlay& control)
{
    nameControl(this, QStringLiteral("frmEventLoop"));
    setWindowTitle(QStringLiteral("Event Loop Handler (Hidden)"));
    setAccessibleName(tr("Kestova Mail video"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setTwGeometry(this, 60, 345, 1560, 0);
    control.attachView(this);
}

void FrmEventLoop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyWindowHints(this, { .movable = false, .skipTaskbar = true });
}

// A close request of the window manager (Alt+F4) would take the picture away from the playback
// for good; the window goes only with the program.
void FrmEventLoop::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

FrmEventLoop& frmEventLoop(WindowRegistry& windows, NSOPlay& control)
{
    return windows.load<FrmEventLoop, WindowRelease::AfterServices>(control);
}

void ShowVideoWindow(WindowRegistry& windows, NSOPlay& control)
{
    doEvents();
    frmEventLoop(windows, control).show();
}

void HideVideoWindow(WindowRegistry& windows, NSOPlay& control)
{
    frmEventLoop(windows, control).hide();
    doEvents();
}

} // namespace kestova
