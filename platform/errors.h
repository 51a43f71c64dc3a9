#pragma once

#include "platform/log.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace kestova {

// The error numbers of file and member failures that callers and messages know by number.
inline constexpr std::uint32_t FileNotFoundError = 53;
inline constexpr std::uint32_t DeviceIoError = 57;
inline constexpr std::uint32_t TooManyFilesError = 67;
inline constexpr std::uint32_t PathFileAccessError = 75;
inline constexpr std::uint32_t UnknownNameError = 0x80020006; // no such control on the window

// A failure raised by one of the platform layers (the player control, the settings object, a
// file): it carries an error number, as the callers inspect it, and a description for the user.
class PlatformError : public std::runtime_error {
public:
    PlatformError(std::uint32_t number, const QString& description)
        : std::runtime_error(description.toStdString())
        , m_number(number)
        , m_description(description)
    {
    }
    std::uint32_t number() const { return m_number; }
    QString description() const { return m_description; }

private:
    std::uint32_t m_number;
    QString m_description;
};

// Runs one step of a routine whose failing steps are skipped: any failure is swallowed, and
// noted in the log at debug level with the place of the call (std::source_location is not
// there for every compiler the project builds with).
template <class Step>
void skipFailure(Step&& step, const char* file = __builtin_FILE(), int line = __builtin_LINE(),
    const char* function = __builtin_FUNCTION())
{
    try {
        step();
    } catch (const std::exception& failure) {
        logSkippedFailure(failure, { file, line, function });
    }
}

// The description of a failure, as the last-resort report shows it.
inline QString describe(const std::exception& e)
{
    if (auto* platform = dynamic_cast<const PlatformError*>(&e))
        return platform->description();
    return QString::fromLocal8Bit(e.what());
}

} // namespace kestova
