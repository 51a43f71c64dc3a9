/*
 * Builds a raised frame whose face and bevel colours are fixed in its own palette, whatever the
 * application's colours are.
 */
#include "ui/controls/panel.h"

#include "platform/naming.h"

namespace kestova {

Panel::Panel(const QString& name, QWidget* parent)
    : QFrame(parent)
{
    nameControl(this, name);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    grey.setColor(QPalette::Light, Qt::white);
    grey.setColor(QPalette::Dark, QColor(128, 128, 128));
    setPalette(grey);
    // Without this the parent's background would show through.
    setAutoFillBackground(true);
}

} // namespace kestova
