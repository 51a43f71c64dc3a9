#pragma once

namespace kestova {

// The audio outputs that both engine handles (the player control's and the sounds') try, in
// this order: the sound servers, then the sound devices. Not SDL's output, which only tries the
// same ones again behind them and, where there is no sound device, takes up to a few tenths of
// a second to give up: time the start sound and the first picture would wait for.
inline constexpr char MpvAudioOutputs[] = "pipewire,pulse,alsa,jack";

} // namespace kestova
