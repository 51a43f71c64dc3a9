#pragma once

#include <QWidget>

namespace kestova {

class NSOPlay;
class WindowRegistry;

// The video window: borderless, without a task-bar entry, holding the player control's picture
// at its top left corner. It is loaded without height, so showing it shows nothing until
// OpenMedia gives it the picture's size. The user can neither move nor close it.
class FrmEventLoop : public QWidget {
    Q_OBJECT
public:
    // The window is the control's picture area from its loading on.
    explicit FrmEventLoop(NSOPlay& control);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// The run's video window, loaded on its first use; it holds the control's picture, so it goes
// after the control when the run is released.
FrmEventLoop& frmEventLoop(WindowRegistry& windows, NSOPlay& control);

// Shows the video window once pending events are through; hides it and lets the hide through.
void ShowVideoWindow(WindowRegistry& windows, NSOPlay& control);
void HideVideoWindow(WindowRegistry& windows, NSOPlay& control);

} // namespace kestova
