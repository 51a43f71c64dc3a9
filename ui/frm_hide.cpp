#include "ui/frm_hide.h"

#include "platform/naming.h"

#include <QFrame>

namespace kestova {

static void paintGrey(QWidget* widget)
{
    // Qt fills a child widget with its Window colour only when this is on, so the panel needs it.
    widget->setAutoFillBackground(true);
    QPalette grey = widget->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    widget->setPalette(grey);
}

FrmHide::FrmHide()
    : m_pnl(new QFrame(this))
{
    nameControl(this, QStringLiteral("frmHide"));
    // It stands in for the player window while that closes.
    setAccessibleName(tr("Kestova Mail Player"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    paintGrey(this);
    nameControl(m_pnl, QStringLiteral("pnl"));
    m_pnl->setFrameStyle(QFrame::Panel | QFrame::Raised);
    paintGrey(m_pnl);
}

} // namespace kestova
