#pragma once

#include "core/player_command.h"
#include "platform/nsoplay.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace kestova {

class PlayerSession;

// The player as the desktop's media controls see it: MPRIS on the session bus under
// org.mpris.MediaPlayer2.kestova. Play, Pause and PlayPause run the player window's commands
// (a stopped clip plays from the start); Stop stops the clip at its start, as its end does;
// nothing quits.
class Mpris final : public QObject {
    Q_OBJECT
public:
    static inline const QString ServiceName = QStringLiteral("org.mpris.MediaPlayer2.kestova");

    Mpris(PlayerSession& session, const QDBusConnection& bus);
    ~Mpris() override;

    void setPlayState(PlayState state);

    QString playbackStatus() const;
    QVariantMap metadata() const;
    qlonglong position() const;
    bool canControlPlayback() const;

    void play();
    void pause();
    void playPause();
    void stop();

private:
    QString title() const;
    // Runs a command of the player window once the bus call has had its answer.
    void runButtonCommand(PlayerCommand command);
    void tellChanges();

    PlayerSession& m_session;
    QDBusConnection m_bus;
    PlayState m_state = PlayState::Stopped;
    bool m_registered = false;
};

// org.mpris.MediaPlayer2: who the player is; it neither raises nor quits on request.
class MprisRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ no)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    explicit MprisRootAdaptor(Mpris* mpris);
    bool no() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList none() const { return {}; }

public Q_SLOTS:
    void Raise() { }
    void Quit() { }
};

// org.mpris.MediaPlayer2.Player: the play state, the clip's title and the commands.
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(double Volume READ one)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanPlay READ canControlPlayback)
    Q_PROPERTY(bool CanPause READ canControlPlayback)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit MprisPlayerAdaptor(Mpris* mpris);
    QString playbackStatus() const { return m_mpris->playbackStatus(); }
    QVariantMap metadata() const { return m_mpris->metadata(); }
    qlonglong position() const { return m_mpris->position(); }
    bool canControlPlayback() const { return m_mpris->canControlPlayback(); }
    double one() const { return 1.0; }
    bool no() const { return false; }
    bool yes() const { return true; }

public Q_SLOTS:
    void Play() { m_mpris->play(); }
    void Pause() { m_mpris->pause(); }
    void PlayPause() { m_mpris->playPause(); }
    void Stop() { m_mpris->stop(); }
    void Next() { }
    void Previous() { }
    void Seek(qlonglong) { }
    void SetPosition(const QDBusObjectPath&, qlonglong) { }
    void OpenUri(const QString&) { }

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    Mpris* m_mpris;
};

} // namespace kestova
