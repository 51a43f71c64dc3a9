#include "desktop/desktop_services.h"

#include "desktop/player_session.h"

namespace kestova {

DesktopServices::DesktopServices(PlayerSession& session, const QDBusConnection& bus)
    : m_session(session)
    , m_screenSaver(bus)
    , m_mpris(session, bus)
    , m_launcher(bus, QStringLiteral("com.halcyra.KestovaMailPlayer"))
{
    m_apply.setSingleShot(true);
    m_apply.setInterval(0);
    connect(&m_apply, &QTimer::timeout, this, &DesktopServices::apply);
}

void DesktopServices::playStateChanged(PlayState state)
{
    m_state = state;
    m_apply.start();
}

void DesktopServices::release()
{
    // Stopped first, so that no waiting apply() can inhibit the screen saver again.
    m_apply.stop();
    m_screenSaver.release();
}

void DesktopServices::apply()
{
    m_screenSaver.setInhibited(m_state == PlayState::Playing && m_session.hasVideo());
    m_mpris.setPlayState(m_state);
}

} // namespace kestova
