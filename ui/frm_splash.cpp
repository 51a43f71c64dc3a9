#include "ui/frm_splash.h"

#include "core/window_registry.h"
#include "platform/naming.h"
#include "platform/twips.h"
#include "ui/picture.h"
#include "ui/window_effects.h"

namespace kestova {

FrmSplash::FrmSplash()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::SplashScreen)
    , m_img(new PictureBox(QStringLiteral("img"), this))
{
    nameControl(this, QStringLiteral("frmSplash"));
    setAccessibleName(tr("Kestova Mail Player"));
    setAutoFillBackground(true);
    setPalette(QPalette(QColor(192, 192, 192)));
    setTwGeometry(m_img, 0, 0, 1215, 1215);
    m_img->setPicture(artwork(QStringLiteral("splash"), m_img->size()));
    setTwHeight(this, twHeight(m_img));
    setTwWidth(this, twWidth(m_img));
    CenterForm(this);
    // On the screen before the start sound, which holds the program until it has played.
    ShowPainted(this);
}

FrmSplash& frmSplash(WindowRegistry& windows)
{
    return windows.load<FrmSplash>();
}

} // namespace kestova
