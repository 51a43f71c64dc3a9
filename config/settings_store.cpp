#include "config/settings_store.h"

#include "core/message.h"
#include "mail/mail_file.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/registry.h"

namespace kestova {

namespace {

// Sets root, key and name together on every access, because the shared object may still point at
// the value used before.
void select(RegistryObject& registry, const QString& name)
{
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    registry.setKeyPath(settings::KeyPath);
    registry.setValueName(name);
}

QString record(const Message& message, std::int16_t position)
{
    return fromCodePage(recordValue(message.gMailRecords, position));
}

QString readValue(RegistryObject& registry, const QString& name)
{
    select(registry, name);
    registry.setValueType(REG_SZ);
    QString value;
    registry.read(value);
    return value;
}

void writeValue(RegistryObject& registry, const QString& name, const QString& value)
{
    select(registry, name);
    registry.setValue(value);
    registry.setValueType(REG_SZ);
    registry.write();
}

} // namespace

QStringList settings::secretNames()
{
    return { FtpPassword, FtpHostAccessPassword };
}

QString GetRegValue(RegistryObject& registry, const QString& name)
{
    return readValue(registry, name);
}

void SaveRegValue(RegistryObject& registry, const QString& name, const QString& value)
{
    writeValue(registry, name, value);
}

TlsRule StoredTlsTrust::rule()
{
    return tlsRuleFromText(readValue(m_registry, settings::FtpTls));
}

QString StoredTlsTrust::recordedKey(const QString& server)
{
    return readValue(m_registry, tlsKeySetting(server));
}

void StoredTlsTrust::recordKey(const QString& server, const QString& key)
{
    writeValue(m_registry, tlsKeySetting(server), key);
}

std::optional<FtpConfig> MessageFtpConfig(const Message& message)
{
    const MailIndex& index = message.mailIndex;
    if (!carriesAccessRecords(message.gMailRecords, index))
        return std::nullopt;
    FtpConfig config;
    config.Host = record(message, index.HOSTNAME);
    config.Login = record(message, index.LOGINNAME);
    config.Password = record(message, index.PASSWORD);
    config.MailHost = record(message, index.MAILHOST);
    return config;
}

FtpConfig LoadFtpConfig(RegistryObject& registry, const Message& message)
{
    if (std::optional<FtpConfig> config = MessageFtpConfig(message)) {
        config->AccessPassword = GetRegValue(registry, settings::FtpHostAccessPassword);
        return *config;
    }
    FtpConfig config;
    config.Host = GetRegValue(registry, settings::FtpHost);
    config.Login = GetRegValue(registry, settings::FtpLogin);
    config.Password = GetRegValue(registry, settings::FtpPassword);
    config.AccessPassword = GetRegValue(registry, settings::FtpHostAccessPassword);
    config.MailHost = GetRegValue(registry, settings::FtpMailHost);
    return config;
}

void SaveFtpConfig(RegistryObject& registry, const FtpConfig& config)
{
    const QList<std::pair<QString, QString>> values {
        { settings::FtpHost, config.Host },
        { settings::FtpLogin, config.Login },
        { settings::FtpPassword, config.Password },
        { settings::FtpHostAccessPassword, config.AccessPassword },
        { settings::FtpMailHost, config.MailHost },
    };
    // All or nothing: a store that refuses one value (a keyring that says no) gets the values
    // written before it back as they were, so that no half of a configuration is left behind.
    QStringList previous;
    for (const auto& [name, value] : values)
        previous << GetRegValue(registry, name);
    for (qsizetype written = 0; written < values.size(); ++written) {
        try {
            SaveRegValue(registry, values[written].first, values[written].second);
        } catch (...) {
            for (qsizetype i = 0; i < written; ++i)
                skipFailure([&] { SaveRegValue(registry, values[i].first, previous[i]); });
            throw;
        }
    }
}

} // namespace kestova
