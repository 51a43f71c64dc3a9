#pragma once

#include "desktop/mpris.h"
#include "desktop/screen_saver.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

namespace kestova {

class Run;

// What the program offers the desktop while it runs: the media controls (MPRIS) and the
// screen saver kept off while a clip with a picture plays. Both follow the play state of the
// run's control, which the program tells them of.
class DesktopServices final : public QObject {
    Q_OBJECT
public:
    explicit DesktopServices(Run& run, const QDBusConnection& bus = QDBusConnection::sessionBus());

    void playStateChanged(int state);
    // At the end of the program: the screen saver is let go before the program goes.
    void release();

private:
    void apply();

    Run& m_run;
    int m_state = 0;
    // A command may stop and start the clip within one step (play from the start, About):
    // the desktop hears only of where the step ended.
    QTimer m_apply;
    ScreenSaverInhibitor m_screenSaver;
    Mpris m_mpris;
};

} // namespace kestova
