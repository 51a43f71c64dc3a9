#pragma once

#include "platform/sound.h"

struct mpv_handle;

namespace kestova {

// Sounds through an audio-only libmpv handle of their own, made on the first sound: for sound
// files whose samples need decoding.
class MpvSoundPlayer final : public SoundPlayer {
public:
    MpvSoundPlayer();
    ~MpvSoundPlayer() override;
    MpvSoundPlayer(const MpvSoundPlayer&) = delete;
    MpvSoundPlayer& operator=(const MpvSoundPlayer&) = delete;

    void sndPlaySound(const QString& path, int flags) override;
    // Stops the sound that plays, if any.
    void stop();

private:
    bool ensureHandle();
    void drainEvents();
    void waitUntilDone();

    mpv_handle* m_mpv = nullptr;
};

} // namespace kestova
