#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace kestova {

// The program's entry in the desktop's task bar or dock, through the launcher API that KDE's
// and GNOME's task bars and docks read (com.canonical.Unity.LauncherEntry): the progress of a
// transfer, shown while one runs.
class LauncherEntry {
public:
    static inline const QString Interface = QStringLiteral("com.canonical.Unity.LauncherEntry");

    // `desktopFile` names the program's desktop entry, e.g. "com.halcyra.KestovaMailPlayer".
    LauncherEntry(const QDBusConnection& bus, const QString& desktopFile);

    // The fraction done (0 to 1) of the running transfer, or nothing once none runs. Only a
    // change of a whole percent, or of whether a bar shows, reaches the bus.
    void setProgress(std::optional<double> fraction);

private:
    void send(double progress, bool visible);

    QDBusConnection m_bus;
    QString m_applicationUri;
    int m_percent = -1;
    bool m_visible = false;
};

} // namespace kestova
