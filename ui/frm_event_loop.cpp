#include "ui/frm_event_loop.h"

#include "app/run.h"

namespace kestova {

FrmEventLoop::FrmEventLoop(Run&)
{
    setObjectName(QStringLiteral("frmEventLoop"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
}

} // namespace kestova
