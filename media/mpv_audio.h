#pragma once

namespace kestova {

// The audio outputs that the player control's engine tries, in this order: the sound servers,
// then the sound devices. Not SDL's output, which only tries the same ones again behind them
// and, where there is no sound device, takes up to a few tenths of a second to give up: time the
// first picture would wait for.
inline constexpr char MpvAudioOutputs[] = "pipewire,pulse,alsa,jack";

} // namespace kestova
