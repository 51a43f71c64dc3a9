#pragma once

#include <QString>
#include <QStringList>

namespace kestova {

class Run;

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
// Beside the five: how the batch file uses TLS with the Post Office (auto, require or off).
inline const QString FtpTls = QStringLiteral("FtpTls");
// The values that the store keeps in the keyring rather than in its file.
QStringList secretNames();
} // namespace settings

// One text value of the program's key; a value that does not exist reads as "".
QString GetRegValue(Run& run, const QString& name);
void SaveRegValue(Run& run, const QString& name, const QString& value);

// The access settings from the message when it carries all four access records, else from the
// store; the access password always comes from the store.
FtpConfig LoadFtpConfig(Run& run);
void SaveFtpConfig(Run& run, const FtpConfig& config);

} // namespace kestova
