/*
 * Turns the fraction done into Update signals on the bus, and remembers the last percent and
 * whether a bar shows so that repeated reports stay quiet.
 */
#include "desktop/launcher_entry.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace kestova {

namespace {

// Any path will do: the listeners match the signal by its interface and application.
const QString ObjectPath = QStringLiteral("/com/halcyra/KestovaMailPlayer/LauncherEntry");

} // namespace

LauncherEntry::LauncherEntry(const QDBusConnection& bus, const QString& desktopFile)
    : m_bus(bus)
    , m_applicationUri(QStringLiteral("application://%1.desktop").arg(desktopFile))
{
}

void LauncherEntry::setProgress(std::optional<double> fraction)
{
    if (!fraction) {
        if (m_visible)
            send(0, false);
        m_visible = false;
        m_percent = -1;
        return;
    }
    const double progress = std::clamp(*fraction, 0.0, 1.0);
    // Rounded down: after 0.501 a report of 0.509 is also 50 and goes no further, and 100 is
    // reached only at a full 1.0.
    const int percent = int(std::floor(progress * 100));
    if (m_visible && percent == m_percent)
        return;
    m_visible = true;
    m_percent = percent;
    // The bar gets the clamped fraction itself; the whole percent serves only to compare reports.
    send(progress, true);
}

void LauncherEntry::send(double progress, bool visible)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(ObjectPath, Interface, QStringLiteral("Update"));
    update << m_applicationUri
           << QVariantMap { { QStringLiteral("progress"), progress },
                  { QStringLiteral("progress-visible"), visible } };
    m_bus.send(update);
}

} // namespace kestova
