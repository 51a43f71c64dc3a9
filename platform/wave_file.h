#pragma once

#include <QByteArray>

#include <optional>

namespace kestova {

// How the samples of a sound file are stored, as both sound outputs take them.
enum class SampleFormat { U8, S16LE, S24LE, S32LE, Float32LE, ALaw, MuLaw };

// A sound file's samples and their layout: what a sound output needs to play it.
struct WaveSound {
    SampleFormat format = SampleFormat::S16LE;
    int rate = 0;
    int channels = 0;
    int bytesPerFrame = 0;
    QByteArray samples; // whole frames only

    double seconds() const;
};

// The samples of a RIFF WAVE file whose samples need no decoding (PCM, floating point, A-law,
// mu-law); nothing for any other file, or for one whose header does not hold together. A data
// chunk that claims more than the file holds is taken as far as it goes.
std::optional<WaveSound> ReadWaveSound(const QByteArray& file);

} // namespace kestova
