#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QList>
#include <QObject>

#include <optional>

namespace kestova {

// Keeps the screen saver from blanking the screen while asked to, through the freedesktop
// org.freedesktop.ScreenSaver interface on the session bus. The calls go out without waiting;
// where no screen saver answers, nothing is inhibited and nothing is reported.
class ScreenSaverInhibitor final : public QObject {
    Q_OBJECT
public:
    explicit ScreenSaverInhibitor(const QDBusConnection& bus);
    ~ScreenSaverInhibitor() override;

    void setInhibited(bool inhibited);
    // Lets go of a held inhibition and waits (briefly) until the screen saver has it.
    void release();

private:
    void reconcile();
    void inhibit();
    void inhibited(const QDBusPendingCall& call);
    void unInhibit();

    QDBusConnection m_bus;
    bool m_wanted = false;
    std::optional<QDBusPendingCall> m_inhibiting; // an Inhibit call on its way
    bool m_refused = false; // the last Inhibit failed: not asked again until wanted anew
    std::optional<uint> m_cookie;
    QList<QDBusPendingCall> m_releases;
};

} // namespace kestova
