#pragma once

#include "platform/sound.h"

#include <thread>

namespace kestova {

// Sounds read with libsndfile and sent straight to the sound server (PulseAudio's simple API,
// which PipeWire serves as well) or, without one, to ALSA's default device; with neither, a
// synchronous sound still lasts its length. A sound plays on a thread of its own, which decodes
// it a slice at a time as it goes out, and a new sound stops the one that plays. A file that
// libsndfile cannot decode is as silent as a missing one.
class SystemSoundPlayer final : public SoundPlayer {
public:
    SystemSoundPlayer() = default;
    SystemSoundPlayer(const SystemSoundPlayer&) = delete;
    SystemSoundPlayer& operator=(const SystemSoundPlayer&) = delete;

    void sndPlaySound(const QString& path, SoundFlags flags) override;
    void sndPlaySoundDuring(const QString& path, const std::function<void()>& meanwhile) override;

private:
    bool start(const QString& path);

    std::jthread m_playing;
};

} // namespace kestova
