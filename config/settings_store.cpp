#include "config/settings_store.h"

#include "core/run.h"
#include "mail/mail_file.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/registry.h"

namespace kestova {

namespace {

void select(RegistryObject& registry, const QString& name)
{
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    registry.setKeyPath(settings::KeyPath);
    registry.setValueName(name);
}

QString record(const Run& run, std::int16_t position)
{
    return fromCodePage(recordValue(run.message.gMailRecords, position));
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

QString GetRegValue(Run& run, const QString& name)
{
    return readValue(run.registry(), name);
}

void SaveRegValue(Run& run, const QString& name, const QString& value)
{
    writeValue(run.registry(), name, value);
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

std::optional<FtpConfig> MessageFtpConfig(const Run& run)
{
    const MailIndex& index = run.message.mailIndex;
    if (!carriesAccessRecords(run.message.gMailRecords, index))
        return std::nullopt;
    FtpConfig config;
    config.Host = record(run, index.HOSTNAME);
    config.Login = record(run, index.LOGINNAME);
    config.Password = record(run, index.PASSWORD);
    config.MailHost = record(run, index.MAILHOST);
    return config;
}

FtpConfig LoadFtpConfig(Run& run)
{
    if (std::optional<FtpConfig> config = MessageFtpConfig(run)) {
        config->AccessPassword = GetRegValue(run, settings::FtpHostAccessPassword);
        return *config;
    }
    FtpConfig config;
    config.Host = GetRegValue(run, settings::FtpHost);
    config.Login = GetRegValue(run, settings::FtpLogin);
    config.Password = GetRegValue(run, settings::FtpPassword);
    config.AccessPassword = GetRegValue(run, settings::FtpHostAccessPassword);
    config.MailHost = GetRegValue(run, settings::FtpMailHost);
    return config;
}

void SaveFtpConfig(Run& run, const FtpConfig& config)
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
        previous << GetRegValue(run, name);
    for (qsizetype written = 0; written < values.size(); ++written) {
        try {
            SaveRegValue(run, values[written].first, values[written].second);
        } catch (...) {
            for (qsizetype i = 0; i < written; ++i)
                skipFailure([&] { SaveRegValue(run, values[i].first, previous[i]); });
            throw;
        }
    }
}

} // namespace kestova
