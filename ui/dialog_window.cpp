/*
 * Gives dialogs one way out: a close event runs the callback handed over at construction, which
 * does the unloading. Derived classes call showCentred once their size is set, since centring
 * depends on it.
 */
#include "ui/dialog_window.h"

#include "platform/naming.h"
#include "platform/twips.h"
#include "ui/window_effects.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace kestova {

DialogWindow::DialogWindow(std::function<void()> unload)
    : m_unload(std::move(unload))
{
}

void DialogWindow::showCentred()
{
    CenterForm(this);
    show();
    CenterFormWhenFramed(this);
}

void DialogWindow::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject on Esc, hiding the window without running the callback.
    if (event->key() == Qt::Key_Escape)
        return event->accept();
    QDialog::keyPressEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Last, as the callback may unload this very window.
    m_unload();
}

QPushButton* makeCommandButton(QWidget* parent, const QString& name, const QString& caption,
    double left, double top, double width, double height)
{
    auto* button = new QPushButton(caption, parent);
    nameControl(button, name);
    setTwGeometry(button, left, top, width, height);
    return button;
}

} // namespace kestova
