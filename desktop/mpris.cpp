/*
 * Serves the media controls over D-Bus. Calls arrive at the two adaptors, and the player adaptor
 * passes them to Mpris, which turns them into commands for the session. The play state comes the
 * other way, through setPlayState, which announces each change in a PropertiesChanged signal.
 * Commands are put off to the event loop, so the state reported to the bus changes only once
 * setPlayState is told of it.
 */
#include "desktop/mpris.h"

#include "desktop/player_session.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/nsoplay.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QTimer>

namespace kestova {

namespace {

const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

} // namespace

Mpris::Mpris(PlayerSession& session, const QDBusConnection& bus)
    : m_session(session)
    , m_bus(bus)
{
    // Both adaptors are children of this object, which deletes them; ExportAdaptors exports such
    // children.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    // The object goes before the name, so a client that sees the name appear finds the object
    // behind it. If another process holds the name, m_registered stays false and no changes are
    // sent.
    m_registered = m_bus.isConnected()
        && m_bus.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors)
        && m_bus.registerService(ServiceName);
    if (!m_registered)
        qCDebug(lcDesktop) << "the media controls cannot reach the player:"
                           << m_bus.lastError().message();
}

Mpris::~Mpris()
{
    if (!m_registered)
        return;
    m_bus.unregisterService(ServiceName);
    m_bus.unregisterObject(ObjectPath);
}

void Mpris::setPlayState(PlayState state)
{
    if (state == m_state)
        return;
    m_state = state;
    tellChanges();
}

QString Mpris::playbackStatus() const
{
    switch (m_state) {
    case PlayState::Stopped:
        return QStringLiteral("Stopped");
    case PlayState::Paused:
        return QStringLiteral("Paused");
    case PlayState::Playing:
        break;
    }
    return QStringLiteral("Playing");
}

QString Mpris::title() const
{
    if (!m_session.isMail())
        return QFileInfo(m_session.mediaPath()).fileName();
    const QByteArray who = m_session.sender();
    return who.isEmpty() ? tr("Kestova Mail") : tr("Kestova Mail from ") + fromCodePage(who);
}

QVariantMap Mpris::metadata() const
{
    // Without an open clip the track is MPRIS's own NoTrack path, with neither title nor length.
    if (!m_session.mediaOpened())
        return { { QStringLiteral("mpris:trackid"),
            QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack")) } };
    QVariantMap data
        = { { QStringLiteral("mpris:trackid"),
                QVariant::fromValue(QDBusObjectPath("/com/halcyra/KestovaMailPlayer/clip")) },
              { QStringLiteral("xesam:title"), title() } };
    // MPRIS counts in microseconds: a length of 12.5 becomes 12500000. If length() throws, the
    // entry is left out instead of being sent as 0.
    skipFailure([&] {
        data.insert(QStringLiteral("mpris:length"), qlonglong(m_session.control().length() * 1e6));
    });
    return data;
}

qlonglong Mpris::position() const
{
    qlonglong microseconds = 0;
    skipFailure([&] { microseconds = qlonglong(m_session.control().position() * 1e6); });
    return microseconds;
}

// The buttons can be used once start-up has shown the player window.
bool Mpris::canControlPlayback() const
{
    return m_session.windowShown();
}

// A stopped player starts from the start, as the play-from-start button does.
void Mpris::play()
{
    if (m_state != PlayState::Playing)
        runButtonCommand(
            m_state == PlayState::Stopped ? PlayerCommand::PlayFromStart : PlayerCommand::PlayOn);
}

void Mpris::pause()
{
    if (m_state == PlayState::Playing)
        runButtonCommand(PlayerCommand::Pause);
}

void Mpris::playPause()
{
    runButtonCommand(PlayerCommand::PlayPause);
}

void Mpris::stop()
{
    // Looks at the window when the timer fires, not when the call came in. With `this` as its
    // context, the timer drops the call if the object is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (canControlPlayback())
            skipFailure([&] { m_session.control().stop(); });
    });
}

void Mpris::runButtonCommand(PlayerCommand command)
{
    QTimer::singleShot(0, this, [this, command] {
        if (canControlPlayback())
            m_session.runCommand(command);
    });
}

void Mpris::tellChanges()
{
    if (!m_registered)
        return;
    QDBusMessage changed = QDBusMessage::createSignal(ObjectPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    const bool canControl = canControlPlayback();
    // The signal carries the interface, the new values and the names of values to fetch anew, here
    // none. CanPlay and CanPause travel along because nothing else here announces that the window
    // has been shown.
    changed << PlayerInterface
            << QVariantMap { { QStringLiteral("PlaybackStatus"), playbackStatus() },
                   { QStringLiteral("Metadata"), metadata() },
                   { QStringLiteral("CanPlay"), canControl },
                   { QStringLiteral("CanPause"), canControl } }
            << QStringList();
    m_bus.send(changed);
}

MprisRootAdaptor::MprisRootAdaptor(Mpris* mpris)
    : QDBusAbstractAdaptor(mpris)
{
}

QString MprisRootAdaptor::identity() const
{
    return QStringLiteral("Kestova Mail Player");
}

QString MprisRootAdaptor::desktopEntry() const
{
    return QStringLiteral("com.halcyra.KestovaMailPlayer");
}

MprisPlayerAdaptor::MprisPlayerAdaptor(Mpris* mpris)
    : QDBusAbstractAdaptor(mpris)
    , m_mpris(mpris)
{
}

} // namespace kestova
