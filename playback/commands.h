#pragma once

#include <cstdint>

namespace kestova {

class Run;

// Starts playback at `seconds`; the first call enters the monitor loop and never returns.
void PlayFrom(Run& run, std::int16_t seconds, bool takeFocus = false);

} // namespace kestova
