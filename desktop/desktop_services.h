#pragma once

#include "desktop/launcher_entry.h"
#include "desktop/mpris.h"
#include "desktop/screen_saver.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

namespace kestova {

class PlayerSession;

// What the program offers the desktop while it runs: the media controls (MPRIS), the screen
// saver kept off while a clip with a picture plays, both following the play state of the run's
// control, which the program tells them of; and a transfer's progress on the launcher entry.
class DesktopServices final : public QObject {
    Q_OBJECT
public:
    explicit DesktopServices(
        PlayerSession& session, const QDBusConnection& bus = QDBusConnection::sessionBus());

    void playStateChanged(PlayState state);
    void transferProgress(std::optional<double> fraction) { m_launcher.setProgress(fraction); }
    // At the end of the program: the screen saver is let go before the program goes.
    void release();

private:
    void apply();

    PlayerSession& m_session;
    PlayState m_state = PlayState::Stopped;
    // A command may stop and start the clip within one step (play from the start, About):
    // the desktop hears only of where the step ended.
    QTimer m_apply;
    ScreenSaverInhibitor m_screenSaver;
    Mpris m_mpris;
    LauncherEntry m_launcher;
};

} // namespace kestova
