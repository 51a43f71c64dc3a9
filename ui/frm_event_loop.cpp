#include "ui/frm_event_loop.h"

#include "core/run.h"
#include "platform/events.h"
#include "platform/naming.h"
#include "platform/nsoplay.h"
#include "platform/twips.h"
#include "platform/window_hints.h"

#include <QCloseEvent>

namespace kestova {

FrmEventLoop::FrmEventLoop(Run& run)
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
    run.oNSP().attachView(this);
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

FrmEventLoop& frmEventLoop(Run& run)
{
    return run.windows().load<FrmEventLoop, WindowRelease::AfterServices>(run);
}

void ShowVideoWindow(Run& run)
{
    doEvents();
    frmEventLoop(run).show();
}

void HideVideoWindow(Run& run)
{
    frmEventLoop(run).hide();
    doEvents();
}

} // namespace kestova
