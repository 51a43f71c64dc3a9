#pragma once

#include "core/player_command.h"

#include <cstdint>

namespace kestova {

class Run;
class FrmZorvel;

// A position of the control in whole seconds: rounded to the nearest, a half to the even
// neighbour; positions beyond the 16-bit range are held at its ends rather than wrapped.
std::int16_t WholeSeconds(double position);

// Starts playback at `seconds`; the first call enters the monitor loop and never returns.
// Every failing step is skipped.
void PlayFrom(Run& run, std::int16_t seconds, bool takeFocus = false);

// Pauses and shows the play button; a failure stops it and goes to the caller.
void PausePlayback(Run& run);

// Binds the run's player window: its buttons run DoPlayerCommand, whose failures are reported
// and playback carries on; a close request ends the run; playback shows on it.
void BindPlayerWindow(Run& run);

// The bound player window, or a failure when start-up has not bound it.
FrmZorvel& playerWindow(Run& run);

// Shows the bound player window with its open animation; the size button works only for media
// with a picture.
void PreparePlayerWindow(Run& run);

// Runs the player window's unload (its close animation) and lets it go, bound or not.
void unloadPlayerWindow(Run& run);

// The command of the released button gp(buttonIndex); other indices do nothing.
void DoPlayerCommand(Run& run, std::int16_t buttonIndex);

// Shows the picture at half (1), double (2) or its own (3) size and plays on.
void SetDisplaySize(Run& run, std::int16_t sizeCode);

// The click of the size menu's item mnuSize(index).
void SizeMenuClick(Run& run, int index);

} // namespace kestova
