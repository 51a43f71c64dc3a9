#pragma once

#include <QWidget>

namespace kestova {

class Run;

// The video window: borderless, without a task-bar entry, holding the player control's picture
// at its top left corner. It is loaded without height, so showing it shows nothing until
// OpenMedia gives it the picture's size. The user can neither move nor close it.
class FrmEventLoop : public QWidget {
    Q_OBJECT
public:
    explicit FrmEventLoop(Run& run);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace kestova
