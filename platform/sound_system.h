#pragma once

#include "platform/sound.h"
#include "platform/sound_mpv.h"

#include <memory>
#include <thread>

namespace kestova {

// Sounds straight to the sound server (PulseAudio's simple API, which PipeWire serves as well)
// or, without one, to ALSA's default device; with neither, a synchronous sound still lasts its
// length. A sound plays on a thread of its own, and a new sound stops the one that plays. Sound
// files whose samples need decoding go to an engine handle instead, made on the first of them.
class SystemSoundPlayer final : public SoundPlayer {
public:
    SystemSoundPlayer();
    ~SystemSoundPlayer() override;
    SystemSoundPlayer(const SystemSoundPlayer&) = delete;
    SystemSoundPlayer& operator=(const SystemSoundPlayer&) = delete;

    void sndPlaySound(const QString& path, int flags) override;

private:
    std::jthread m_playing;
    std::unique_ptr<MpvSoundPlayer> m_engine;
};

} // namespace kestova
