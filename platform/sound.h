#pragma once

#include <QString>

#include <functional>

namespace kestova {

// Whether playing a sound waits for its end.
enum class SoundFlags { SND_SYNC = 0, SND_ASYNC = 1 };
using enum SoundFlags;

// Plays a sound file: SND_SYNC returns when it has finished, SND_ASYNC at once. A missing file
// or a machine without a sound device is silent; the result is never reported.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void sndPlaySound(const QString& path, SoundFlags flags) = 0;
    // A synchronous sound during which the caller's thread does `meanwhile`: it returns when
    // both have ended. A player that cannot play and work at once plays first.
    virtual void sndPlaySoundDuring(const QString& path, const std::function<void()>& meanwhile)
    {
        sndPlaySound(path, SND_SYNC);
        meanwhile();
    }
};

} // namespace kestova
