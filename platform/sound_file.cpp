#include "platform/sound_file.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace kestova {

namespace {

// Beyond these a sound file is taken for a broken one: no sound needs more, and the slices that
// go to the output grow with them.
constexpr int MaxChannels = 8;
constexpr int MaxRate = 384000;

// Clipped rather than wrapped where a floating-point sample goes beyond the range; nothing where
// it is no number at all.
qint16 toSample(float value)
{
    if (std::isnan(value))
        return 0;
    return qint16(std::lrint(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

} // namespace

void SoundFile::Close::operator()(sf_private_tag* file) const
{
    sf_close(file);
}

SoundFile::SoundFile(sf_private_tag* file, int rate, int channels)
    : m_file(file)
    , m_rate(rate)
    , m_channels(channels)
{
}

std::optional<SoundFile> SoundFile::open(const QString& path)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    SoundFile sound(file, info.samplerate, info.channels);
    if (info.channels < 1 || info.channels > MaxChannels || info.samplerate < 1
        || info.samplerate > MaxRate)
        return std::nullopt;
    return sound;
}

qsizetype SoundFile::read(qint16* samples, qsizetype frames)
{
    // Read as floating point, which libsndfile gives every coding in, from -1 to 1: its own
    // reading of a floating-point file as integers scales by the file's peak, not the full range.
    m_decoded.resize(std::size_t(frames * m_channels));
    const sf_count_t read = sf_readf_float(m_file.get(), m_decoded.data(), frames);
    if (read <= 0)
        return 0;
    std::transform(m_decoded.begin(), m_decoded.begin() + read * m_channels, samples, &toSample);
    return qsizetype(read);
}

} // namespace kestova
