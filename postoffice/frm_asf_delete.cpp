#include "postoffice/frm_asf_delete.h"

#include "app/run.h"

namespace kestova {

FrmASFdelete::FrmASFdelete(Run&)
{
    setObjectName(QStringLiteral("frmASFdelete"));
}

} // namespace kestova
