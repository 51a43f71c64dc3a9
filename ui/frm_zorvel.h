#pragma once

#include <QWidget>

namespace kestova {

class Run;

// The player window: the skinned control panel with six picture buttons.
class FrmZorvel : public QWidget {
    Q_OBJECT
public:
    explicit FrmZorvel(Run& run);
    // The unload: runs the close animation before the window goes.
    void unloadAnimated();

private:
    Run& m_run;
};

void PreparePlayerWindow(Run& run);

} // namespace kestova
