#pragma once

#include <QString>

#include <cstdint>

namespace kestova {

inline constexpr std::int32_t HKEY_LOCAL_MACHINE = static_cast<std::int32_t>(0x80000002u);
// The value type the program gives before every read and write: a text value.
inline constexpr std::int32_t REG_SZ = 1;

// The settings object: a root key, a key path and a value name select one text value, which
// read() gives and write() stores. Every member may fail with a PlatformError.
class RegistryObject {
public:
    virtual ~RegistryObject() = default;
    virtual void setRootKey(std::int32_t rootKey) = 0;
    virtual void setKeyPath(const QString& keyPath) = 0;
    virtual void setValueName(const QString& valueName) = 0;
    virtual void setValueType(std::int32_t type) = 0;
    virtual void setValue(const QString& value) = 0;
    // Gives the selected value, or the empty text when there is none.
    virtual std::int16_t read(QString& value) = 0;
    virtual std::int16_t write() = 0;
};

} // namespace kestova
