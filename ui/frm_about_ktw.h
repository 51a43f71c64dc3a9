#pragma once

#include "ui/dialog_window.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace kestova {

class Run;
class PictureBox;

// The Upgrade window, which advertises the full viewer.
class FrmAboutKTW : public DialogWindow {
    Q_OBJECT
public:
    explicit FrmAboutKTW(Run& run);

    QPushButton* cmdOK() const { return m_cmdOK; }

private:
    QLabel* makeLabel(const QString& name, const QString& caption, double left, double top,
        double width, double height);

    Run& m_run;
    QPushButton* m_cmdOK;
};

// The run's Upgrade window, loaded on its first use.
FrmAboutKTW& frmAboutKTW(Run& run);

} // namespace kestova
