#include "platform/registry_store.h"

#include "platform/errors.h"
#include "platform/events.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <qt6keychain/keychain.h>

#include <memory>
#include <optional>

namespace kestova {

namespace {

const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// System error numbers the callers may see: no such key, access denied.
constexpr std::uint32_t ErrorFileNotFound = 2;
constexpr std::uint32_t ErrorAccessDenied = 5;

bool secretServiceOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    if (bus.interface()->isServiceRegistered(name))
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

// A keyring that has not answered by then is taken as one that refuses; once it has shown a
// prompt of its own (unlock a keyring, make a new one), the person at it has longer to answer.
constexpr int KeyringTimeoutMs = 10000;
constexpr int KeyringPromptTimeoutMs = 120000;

// Watches whether the Secret Service shows a prompt: its open prompts are objects below this
// path, which its introspection lists. Asked without blocking, so a hung keyring hangs nothing.
class PromptWatch {
public:
    // True once a prompt has been seen.
    bool seen()
    {
        if (m_seen || !m_bus.isConnected())
            return m_seen;
        if (!m_pending) {
            m_pending = m_bus.asyncCall(
                QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                    QStringLiteral("/org/freedesktop/secrets/prompt"),
                    QStringLiteral("org.freedesktop.DBus.Introspectable"),
                    QStringLiteral("Introspect")),
                1000);
        } else if (m_pending->isFinished()) {
            const QDBusReply<QString> reply = *m_pending;
            m_seen = reply.isValid() && reply.value().contains(QLatin1String("<node name="));
            m_pending.reset();
        }
        return m_seen;
    }

private:
    QDBusConnection m_bus = QDBusConnection::sessionBus();
    std::optional<QDBusPendingCall> m_pending;
    bool m_seen = false;
};

// Runs a keychain job to its end with the event pump running, so that an unlock prompt of
// the keyring can be answered meanwhile. A job that has not ended in time is given up: it is
// left to end and go by itself (the keyring's reply may still come), and the caller is told.
template <class Job> void runToEnd(std::unique_ptr<Job>& job)
{
    bool done = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, [&done] { done = true; });
    job->setAutoDelete(false);
    job->start();
    QElapsedTimer elapsed;
    elapsed.start();
    const EventWaitBound bound;
    PromptWatch prompt;
    int limit = KeyringTimeoutMs;
    while (!done && elapsed.elapsed() < limit) {
        waitEvents();
        if (prompt.seen())
            limit = KeyringPromptTimeoutMs;
    }
    if (done)
        return;
    QObject::disconnect(job.get(), &QKeychain::Job::finished, nullptr, nullptr);
    job->setAutoDelete(true);
    job->setParent(QCoreApplication::instance());
    job.release();
    throw PlatformError(ErrorAccessDenied,
        QCoreApplication::translate(
            "kestova::Errors", "The keyring did not answer within %1 seconds.")
            .arg(limit / 1000));
}

[[noreturn]] void keychainFailed(const QKeychain::Job& job)
{
    throw PlatformError(ErrorAccessDenied,
        QCoreApplication::translate("kestova::Errors", "The keyring refused the settings: %1")
            .arg(job.errorString()));
}

} // namespace

SettingsRegistry::SettingsRegistry(QString keyPath, QStringList secretNames, QString iniPath)
    : m_keyPath(std::move(keyPath))
    , m_secretNames(std::move(secretNames))
    , m_iniPath(std::move(iniPath))
{
}

QString SettingsRegistry::defaultIniPath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
        QCoreApplication::organizationName(), QCoreApplication::applicationName())
        .fileName();
}

bool SettingsRegistry::usesSecretService()
{
    if (!m_secretService)
        m_secretService = secretServiceOnBus();
    return *m_secretService;
}

void SettingsRegistry::checkSelection() const
{
    if (m_rootKey != HKEY_LOCAL_MACHINE || m_selectedKeyPath != m_keyPath)
        throw PlatformError(ErrorFileNotFound,
            QCoreApplication::translate("kestova::Errors", "The settings key %1 does not exist.")
                .arg(m_selectedKeyPath));
    if (m_valueType != REG_SZ)
        throw PlatformError(ErrorAccessDenied,
            QCoreApplication::translate("kestova::Errors", "Settings hold text values only."));
}

std::int16_t SettingsRegistry::read(QString& value)
{
    checkSelection();
    if (isSecret() && usesSecretService()) {
        // A value kept in the file by a run without a keyring is still found.
        value = readSecret().value_or(readFile());
        return 0;
    }
    value = readFile();
    return 0;
}

std::int16_t SettingsRegistry::write()
{
    checkSelection();
    if (isSecret() && usesSecretService()) {
        writeSecret(m_value);
        removeFromFile();
        return 0;
    }
    writeFile(m_value);
    return 0;
}

QString SettingsRegistry::readFile() const
{
    if (!QFileInfo::exists(m_iniPath))
        return {};
    QSettings settings(m_iniPath, QSettings::IniFormat);
    const QString value = settings.value(m_valueName).toString();
    if (settings.status() != QSettings::NoError)
        throw PlatformError(ErrorAccessDenied,
            QCoreApplication::translate("kestova::Errors", "The settings file %1 cannot be read.")
                .arg(m_iniPath));
    return value;
}

void SettingsRegistry::writeFile(const QString& value) const
{
    // The file may hold secrets: it is made owner-only before anything is written to it.
    QDir().mkpath(QFileInfo(m_iniPath).absolutePath());
    QFile file(m_iniPath);
    if (!file.open(QIODevice::ReadWrite, OwnerOnly) || !file.setPermissions(OwnerOnly))
        throw PlatformError(ErrorAccessDenied,
            QCoreApplication::translate(
                "kestova::Errors", "The settings file %1 cannot be written.")
                .arg(m_iniPath));
    file.close();
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.setValue(m_valueName, value);
    settings.sync();
    if (settings.status() != QSettings::NoError || !QFile::setPermissions(m_iniPath, OwnerOnly))
        throw PlatformError(ErrorAccessDenied,
            QCoreApplication::translate(
                "kestova::Errors", "The settings file %1 cannot be written.")
                .arg(m_iniPath));
}

void SettingsRegistry::removeFromFile() const
{
    if (!QFileInfo::exists(m_iniPath))
        return;
    QSettings settings(m_iniPath, QSettings::IniFormat);
    if (!settings.contains(m_valueName))
        return;
    settings.remove(m_valueName);
    settings.sync();
}

std::optional<QString> SettingsRegistry::readSecret() const
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_keyPath);
    job->setKey(m_valueName);
    runToEnd(job);
    if (job->error() == QKeychain::EntryNotFound)
        return std::nullopt;
    if (job->error() != QKeychain::NoError)
        keychainFailed(*job);
    return job->textData();
}

void SettingsRegistry::writeSecret(const QString& value) const
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_keyPath);
    job->setKey(m_valueName);
    job->setTextData(value);
    runToEnd(job);
    if (job->error() != QKeychain::NoError)
        keychainFailed(*job);
}

} // namespace kestova
