#pragma once

namespace kestova {

class Run;

// Hands gMediaPath to the player control; true when the control accepted the media.
bool OpenMedia(Run& run);

} // namespace kestova
