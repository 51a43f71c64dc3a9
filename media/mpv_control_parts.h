#pragma once

// What the source files of the libmpv control share.

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

struct mpv_handle;

namespace kestova::mpvcontrol {

// The engine's messages from this level up go to the log.
inline constexpr char EngineLogLevel[] = "warn";

// The control's design size on its window, in pixels (675 x 450 twips).
inline constexpr QSize DesignSize(45, 30);

[[noreturn]] void fail(std::uint32_t number, const QString& description);

// A property of the engine; nothing, 0, false or "" when it cannot be read.
std::optional<double> doubleProperty(mpv_handle* mpv, const char* name);
std::int64_t intProperty(mpv_handle* mpv, const char* name);
bool flagProperty(mpv_handle* mpv, const char* name);
QString stringProperty(mpv_handle* mpv, const char* name);

} // namespace kestova::mpvcontrol
