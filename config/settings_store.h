#pragma once

#include "platform/tls_trust.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kestova {

class RegistryObject;
struct Message;

// The Post Office access settings of a run.
struct FtpConfig {
    QString Host;
    QString Login;
    QString Password;
    QString AccessPassword;
    QString MailHost;
    bool operator==(const FtpConfig&) const = default;
};

// The program's key in the settings store and the names of its five values.
namespace settings {
inline const QString KeyPath = QStringLiteral("Software\\Halcyra\\Kestova Mail");
inline const QString FtpHost = QStringLiteral("FTP Host");
inline const QString FtpLogin = QStringLiteral("FTP Login");
inline const QString FtpPassword = QStringLiteral("FTP Password");
inline const QString FtpHostAccessPassword = QStringLiteral("FTP Host Access Password");
inline const QString FtpMailHost = QStringLiteral("FTP Mail Host");
// Beside the five: how the batch file and the streams use TLS with the Post Office (auto,
// require or off); and, under auto, each server's key as recorded at the first contact
// (tlsKeySetting in platform/tls_trust.h).
inline const QString FtpTls = QStringLiteral("FtpTls");
// The most bytes a downloaded clip may have (4 GiB when it is missing or not a whole number).
inline const QString MaxClipSize = QStringLiteral("MaxClipSize");
// The values that the store keeps in the keyring rather than in its file.
QStringList secretNames();
} // namespace settings

// One text value of the program's key; a value that does not exist reads as "".
QString GetRegValue(RegistryObject& registry, const QString& name);
void SaveRegValue(RegistryObject& registry, const QString& name, const QString& value);

// The FtpTls rule and the recorded keys, as the settings store keeps them.
class StoredTlsTrust final : public TlsTrust {
public:
    explicit StoredTlsTrust(RegistryObject& registry)
        : m_registry(registry)
    {
    }
    TlsRule rule() override;
    QString recordedKey(const QString& server) override;
    void recordKey(const QString& server, const QString& key) override;

private:
    RegistryObject& m_registry;
};


// The access settings from the message when it carries its own (carriesAccessRecords), else
// from the store; the access password always comes from the store.
FtpConfig LoadFtpConfig(RegistryObject& registry, const Message& message);
// The four access settings of the message's own records when it carries its own access,
// without the access password; nothing otherwise.
std::optional<FtpConfig> MessageFtpConfig(const Message& message);
// Saves the five values, or none: when the store refuses one, those written before it are put
// back and the failure passes to the caller.
void SaveFtpConfig(RegistryObject& registry, const FtpConfig& config);

} // namespace kestova
