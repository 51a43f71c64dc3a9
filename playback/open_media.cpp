#include "playback/open_media.h"

#include "app/run.h"

namespace kestova {

bool OpenMedia(Run&)
{
    return false;
}

} // namespace kestova
