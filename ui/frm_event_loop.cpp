#include "ui/frm_event_loop.h"

#include "app/run.h"
#include "platform/naming.h"
#include "platform/nsoplay.h"
#include "platform/twips.h"

namespace kestova {

FrmEventLoop::FrmEventLoop(Run& run)
{
    nameControl(this, QStringLiteral("frmEventLoop"));
    setWindowTitle(QStringLiteral("Event Loop Handler (Hidden)"));
    setAccessibleName(QStringLiteral("Kestova Mail video"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setTwGeometry(this, 60, 345, 1560, 0);
    run.oNSP().attachView(this);
}

} // namespace kestova
