/*
 * Picks the format and the samples out of a RIFF WAVE file held in memory. ReadWaveSound walks the
 * chunks, readFormat decodes the format chunk, and makeSound checks it and copies the samples once
 * the data chunk is reached. A failed check yields no sound rather than a partly filled one.
 */
#include "platform/wave_file.h"

#include <QtEndian>

#include <cstdint>

namespace kestova {

namespace {

constexpr std::uint16_t TagPcm = 1;
constexpr std::uint16_t TagFloat = 3;
constexpr std::uint16_t TagALaw = 6;
constexpr std::uint16_t TagMuLaw = 7;
constexpr std::uint16_t TagExtensible = 0xFFFE;

constexpr int MaxChannels = 8;
constexpr std::uint32_t MaxRate = 384000;

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    std::uint32_t rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Neither word nor dword checks bounds: the caller has to know that the bytes are there.
std::uint16_t word(const char* at)
{
    return qFromLittleEndian<std::uint16_t>(at);
}
std::uint32_t dword(const char* at)
{
    return qFromLittleEndian<std::uint32_t>(at);
}

std::optional<Format> readFormat(QByteArrayView chunk)
{
    if (chunk.size() < 16)
        return std::nullopt;
    const char* at = chunk.data();
    // The four bytes at offset 8, the average byte rate, are passed over.
    Format format { word(at), word(at + 2), dword(at + 4), word(at + 12), word(at + 14) };
    // The extensible form names the real tag in the first two bytes of its subformat.
    if (format.tag == TagExtensible) {
        if (chunk.size() < 40)
            return std::nullopt;
        format.tag = word(at + 24);
    }
    return format;
}

std::optional<SampleFormat> sampleFormat(const Format& format)
{
    switch (format.tag) {
    case TagPcm:
        switch (format.bits) {
        case 8:
            return SampleFormat::U8;
        case 16:
            return SampleFormat::S16LE;
        case 24:
            return SampleFormat::S24LE;
        case 32:
            return SampleFormat::S32LE;
        default:
            return std::nullopt;
        }
    case TagFloat:
        return format.bits == 32 ? std::optional(SampleFormat::Float32LE) : std::nullopt;
    case TagALaw:
        return format.bits == 8 ? std::optional(SampleFormat::ALaw) : std::nullopt;
    case TagMuLaw:
        return format.bits == 8 ? std::optional(SampleFormat::MuLaw) : std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<WaveSound> makeSound(const Format& format, QByteArrayView data)
{
    const std::optional<SampleFormat> samples = sampleFormat(format);
    // 16-bit stereo needs a blockAlign of 2 * 16 / 8 = 4. These checks also keep blockAlign above
    // zero for the remainder below.
    if (!samples || format.channels < 1 || format.channels > MaxChannels || format.rate < 1
        || format.rate > MaxRate || format.blockAlign != format.channels * format.bits / 8)
        return std::nullopt;
    WaveSound sound;
    sound.format = *samples;
    sound.rate = static_cast<int>(format.rate);
    sound.channels = format.channels;
    sound.bytesPerFrame = format.blockAlign;
    // Drops a last incomplete frame: 10 bytes at 4 per frame leave 8.
    sound.samples = data.first(data.size() - data.size() % format.blockAlign).toByteArray();
    return sound;
}

} // namespace

double WaveSound::seconds() const
{
    // 176400 bytes at 4 per frame and 44100 frames a second make 1 second; a default WaveSound
    // gives 0 instead of a division by zero.
    return rate > 0 && bytesPerFrame > 0 ? double(samples.size()) / bytesPerFrame / rate : 0.0;
}

std::optional<WaveSound> ReadWaveSound(const QByteArray& file)
{
    const QByteArrayView bytes(file);
    // The size in the RIFF header, bytes 4 to 7, is not looked at.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.sliced(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<Format> format;
    // Chunks follow one another, each padded to an even length; the samples come after the
    // format.
    qsizetype at = 12;
    while (bytes.size() - at >= 8) {
        const QByteArrayView id = bytes.sliced(at, 4);
        const qsizetype size = dword(bytes.data() + at + 4);
        const QByteArrayView body = bytes.sliced(at + 8, std::min(size, bytes.size() - at - 8));
        if (id == "fmt ")
            format = readFormat(body);
        else if (id == "data")
            return format ? makeSound(*format, body) : std::nullopt;
        // A 5-byte body moves on by 8 + 5 + 1 = 14. After a cut body this may land one past the
        // end, where the negative remainder ends the loop.
        at += 8 + body.size() + (body.size() % 2);
    }
    return std::nullopt;
}

} // namespace kestova
