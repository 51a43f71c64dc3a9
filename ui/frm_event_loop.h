#pragma once

#include <QWidget>

namespace kestova {

class Run;

// The video window: borderless, without a task-bar entry, holding the player control's picture.
class FrmEventLoop : public QWidget {
    Q_OBJECT
public:
    explicit FrmEventLoop(Run& run);
};

} // namespace kestova
