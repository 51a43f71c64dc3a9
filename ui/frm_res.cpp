#include "ui/frm_res.h"

#include "core/window_registry.h"
#include "platform/naming.h"

#include <QMenu>

namespace kestova {

FrmRes::FrmRes()
    : m_mnuRoot(new QMenu(QStringLiteral("Size Popup"), this))
{
    nameControl(this, QStringLiteral("frmRes"));
    setWindowTitle(QStringLiteral("Resource Form (Hidden)"));
    nameControl(m_mnuRoot, QStringLiteral("mnuRoot"));
    const QStringList captions
        = { tr("&Full Screen"), tr("&Original Size"), tr("&Double Size"), tr("&Half Size") };
    for (int i = 0; i < captions.size(); ++i) {
        QAction* item = m_mnuRoot->addAction(captions[i]);
        item->setObjectName(arrayName(QStringLiteral("mnuSize"), i));
        m_mnuSize << item;
    }
    // Full screen is never offered.
    m_mnuSize[0]->setVisible(false);
    m_mnuSize[0]->setEnabled(false);
}

QString FrmRes::cmdialogFilter()
{
    //: The Open dialog's filter: its name, a bar and the pattern, which stays as it is.
    return tr("Kestova Mail (.ktw)|*.KTW");
}

QAction* FrmRes::mnuSize(int index) const
{
    // An index outside 0 to 3 gives a null pointer.
    return m_mnuSize.value(index);
}

FrmRes& frmRes(WindowRegistry& windows)
{
    return windows.load<FrmRes>();
}

} // namespace kestova
