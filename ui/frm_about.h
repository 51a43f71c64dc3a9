#pragma once

#include "ui/dialog_window.h"

class QPushButton;

namespace kestova {

class WindowRegistry;
class PictureBox;

// The About window, opened beside the running playback.
class FrmAbout : public DialogWindow {
    Q_OBJECT
public:
    explicit FrmAbout(WindowRegistry& windows);

    QPushButton* cmdUpgrade() const { return m_cmdUpgrade; }
    QPushButton* cmdOK() const { return m_cmdOK; }

protected:
    // Esc closes the window as its OK does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowRegistry& m_windows;
    PictureBox* m_picture;
    QPushButton* m_cmdUpgrade;
    QPushButton* m_cmdOK;
};

// The run's About window, loaded on its first use.
FrmAbout& frmAbout(WindowRegistry& windows);

} // namespace kestova
