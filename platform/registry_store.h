#pragma once

#include "platform/registry.h"

namespace kestova {

// The settings object on a per-user settings file.
class SettingsRegistry final : public RegistryObject {
public:
    void setRootKey(std::int32_t) override { }
    void setKeyPath(const QString&) override { }
    void setValueName(const QString&) override { }
    void setValueType(std::int32_t) override { }
    void setValue(const QString&) override { }
    std::int16_t read(QString& value) override
    {
        value.clear();
        return 0;
    }
    std::int16_t write() override { return 0; }
};

} // namespace kestova
