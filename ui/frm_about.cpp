#include "ui/frm_about.h"

#include "core/window_registry.h"
#include "platform/naming.h"
#include "platform/twips.h"
#include "ui/frm_about_ktw.h"
#include "ui/picture.h"

#include <QKeyEvent>
#include <QPushButton>

namespace kestova {

FrmAbout::FrmAbout(WindowRegistry& windows)
    : DialogWindow([&windows] { windows.unload<FrmAbout>(); })
    , m_windows(windows)
    , m_picture(new PictureBox(QStringLiteral("Picture1"), this))
    , m_cmdUpgrade(makeCommandButton(
          this, QStringLiteral("cmdUpgrade"), tr("&Upgrade"), 2190, 3000, 1215, 315))
    , m_cmdOK(makeCommandButton(this, QStringLiteral("cmdOK"), tr("&OK"), 3465, 3000, 1215, 315))
{
    nameControl(this, QStringLiteral("frmAbout"));
    setWindowTitle(tr("About Kestova Mail Player"));
    setTwGeometry(m_picture, 120, 120, 4560, 2760);
    m_picture->setPicture(artwork(QStringLiteral("about"), m_picture->size()));
    setFixedSize(twipsToPixels(4860), twipsToPixels(3435));
    // Upgrade takes Enter until the focus goes to OK, which then takes it.
    m_cmdUpgrade->setDefault(true);
    connect(m_cmdUpgrade, &QPushButton::clicked, this, [this] { frmAboutKTW(m_windows).show(); });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { m_windows.unload<FrmAbout>(); });
    showCentred();
}

void FrmAbout::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        m_cmdOK->click();
        return;
    }
    DialogWindow::keyPressEvent(event);
}

FrmAbout& frmAbout(WindowRegistry& windows)
{
    return windows.load<FrmAbout>(windows);
}

} // namespace kestova
