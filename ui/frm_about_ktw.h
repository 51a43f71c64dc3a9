#pragma once

#include "ui/dialog_window.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace kestova {

class WindowRegistry;
class PictureBox;

// The Upgrade window, which advertises the full viewer.
class FrmAboutKTW : public DialogWindow {
    Q_OBJECT
public:
    explicit FrmAboutKTW(WindowRegistry& windows);

    QPushButton* cmdOK() const { return m_cmdOK; }

private:
    QLabel* makeLabel(const QString& name, const QString& caption, double left, double top,
        double width, double height);

    WindowRegistry& m_windows;
    QPushButton* m_cmdOK;
};

// The run's Upgrade window, loaded on its first use.
FrmAboutKTW& frmAboutKTW(WindowRegistry& windows);

} // namespace kestova
