/*
 * Brings what is wanted together with what the screen saver has granted, holding one inhibition at
 * a time. setInhibited notes the wish and reconcile sends the call it needs; the answer runs
 * reconcile again, since the wish may have changed meanwhile.
 */
#include "desktop/screen_saver.h"

#include "platform/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace kestova {

namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");

// A screen saver that does not answer holds nothing up for long.
constexpr int CallTimeoutMs = 2000;

QDBusMessage screenSaverCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection& bus)
    : m_bus(bus)
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    release();
}

void ScreenSaverInhibitor::setInhibited(bool inhibited)
{
    // Only a change from unwanted to wanted forgets a refusal; a repeated true does not ask again.
    if (inhibited && !m_wanted)
        m_refused = false;
    m_wanted = inhibited;
    reconcile();
}

void ScreenSaverInhibitor::release()
{
    m_wanted = false;
    if (m_inhibiting) {
        m_inhibiting->waitForFinished();
        inhibited(*m_inhibiting);
    }
    unInhibit();
    for (QDBusPendingCall& call : m_releases)
        call.waitForFinished();
    m_releases.clear();
}

void ScreenSaverInhibitor::reconcile()
{
    // A second Inhibit now would bring a second cookie and overwrite the first, which could then
    // not be undone. If the wish is dropped while the call is on its way, its answer leads back
    // here and the new cookie is given up at once.
    if (m_inhibiting || !m_bus.isConnected())
        return;
    if (m_wanted && !m_cookie && !m_refused)
        inhibit();
    else if (!m_wanted)
        unInhibit();
}

void ScreenSaverInhibitor::inhibit()
{
    m_inhibiting = m_bus.asyncCall(
        screenSaverCall(QStringLiteral("Inhibit"),
            { QStringLiteral("Kestova Mail Player"), tr("Playing a video mail") }),
        CallTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(*m_inhibiting, this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            if (!m_inhibiting)
                return;
            inhibited(*done);
            reconcile();
        });
}

// The answer to the Inhibit call on its way.
void ScreenSaverInhibitor::inhibited(const QDBusPendingCall& call)
{
    m_inhibiting.reset();
    const QDBusPendingReply<uint> reply = call;
    if (reply.isError()) {
        qCDebug(lcDesktop) << "the screen saver cannot be inhibited:" << reply.error().message();
        m_refused = true;
    } else {
        m_cookie = reply.value();
    }
}

void ScreenSaverInhibitor::unInhibit()
{
    // The optional tells whether an inhibition is held, not the number in it, so a cookie of 0 is
    // undone too.
    if (!m_cookie)
        return;
    // Finished calls are dropped here so that the list does not grow with every pause.
    m_releases.removeIf([](const QDBusPendingCall& call) { return call.isFinished(); });
    m_releases << m_bus.asyncCall(
        screenSaverCall(QStringLiteral("UnInhibit"), { *m_cookie }), CallTimeoutMs);
    m_cookie.reset();
}

} // namespace kestova
