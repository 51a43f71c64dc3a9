#include "ui/frm_zorvel.h"

#include "app/run.h"
#include "ui/window_effects.h"

namespace kestova {

FrmZorvel::FrmZorvel(Run& run)
    : m_run(run)
{
    setObjectName(QStringLiteral("frmZorvel"));
}

void FrmZorvel::unloadAnimated()
{
    AnimatePlayerWindow(this, 1);
}

void PreparePlayerWindow(Run& run)
{
    if (!run.gPlayerWindow->isVisible())
        AnimatePlayerWindow(run.gPlayerWindow, 0);
}

} // namespace kestova
