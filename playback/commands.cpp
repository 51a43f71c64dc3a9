#include "playback/commands.h"

#include "app/run.h"

namespace kestova {

void PlayFrom(Run&, std::int16_t, bool)
{
}

} // namespace kestova
