#pragma once

#include <QString>

namespace kestova {

inline constexpr int SND_SYNC = 0;
inline constexpr int SND_ASYNC = 1;

// Plays a sound file: SND_SYNC returns when it has finished, SND_ASYNC at once. A missing file
// or a machine without a sound device is silent; the result is never reported.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void sndPlaySound(const QString& path, int flags) = 0;
};

} // namespace kestova
