#pragma once

#include "platform/registry.h"

#include <QStringList>

#include <optional>

namespace kestova {

// The settings object on this platform. It serves one key, the program's own, under
// HKEY_LOCAL_MACHINE: its values live in a per-user INI file, created owner-only, except the
// values named as secret, which go to the desktop's Secret Service (the keyring). Only where no
// Secret Service is reachable on the session bus do secrets go into the file as well.
class SettingsRegistry final : public RegistryObject {
public:
    SettingsRegistry(QString keyPath, QStringList secretNames, QString iniPath = defaultIniPath());

    // The application's settings file in the user's configuration folder.
    static QString defaultIniPath();
    QString iniPath() const { return m_iniPath; }
    // Whether secrets go to the Secret Service; asked of the session bus once.
    bool usesSecretService();

    void setRootKey(std::int32_t rootKey) override { m_rootKey = rootKey; }
    void setKeyPath(const QString& keyPath) override { m_selectedKeyPath = keyPath; }
    void setValueName(const QString& valueName) override { m_valueName = valueName; }
    void setValueType(std::int32_t type) override { m_valueType = type; }
    void setValue(const QString& value) override { m_value = value; }
    std::int16_t read(QString& value) override;
    std::int16_t write() override;

private:
    void checkSelection() const;
    bool isSecret() const { return m_secretNames.contains(m_valueName); }
    QString readFile() const;
    void writeFile(const QString& value) const;
    void removeFromFile() const;
    std::optional<QString> readSecret() const;
    void writeSecret(const QString& value) const;

    QString m_keyPath;
    QStringList m_secretNames;
    QString m_iniPath;
    std::optional<bool> m_secretService;

    std::int32_t m_rootKey = 0;
    QString m_selectedKeyPath;
    QString m_valueName;
    std::int32_t m_valueType = 0;
    QString m_value;
};

} // namespace kestova
