#include "platform/sound_system.h"

#include "platform/wave_file.h"

#include <QFile>
#include <QFileInfo>

#include <alsa/asoundlib.h>
#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>

namespace kestova {

namespace {

// Samples go to the output a slice at a time, so that a stopped sound ends within a slice; the
// output holds little more than that, so that the end of a sound is soon drained.
constexpr int SlicesPerSecond = 20;
constexpr unsigned OutputLatencyUs = 100000;

constexpr char ClientName[] = "Kestova Mail Player";

// The layouts of SampleFormat, in its order, as the sound server and ALSA name them.
struct OutputFormat {
    pa_sample_format_t server;
    snd_pcm_format_t device;
};
constexpr OutputFormat OutputFormats[] = { { PA_SAMPLE_U8, SND_PCM_FORMAT_U8 },
    { PA_SAMPLE_S16LE, SND_PCM_FORMAT_S16_LE }, { PA_SAMPLE_S24LE, SND_PCM_FORMAT_S24_3LE },
    { PA_SAMPLE_S32LE, SND_PCM_FORMAT_S32_LE }, { PA_SAMPLE_FLOAT32LE, SND_PCM_FORMAT_FLOAT_LE },
    { PA_SAMPLE_ALAW, SND_PCM_FORMAT_A_LAW }, { PA_SAMPLE_ULAW, SND_PCM_FORMAT_MU_LAW } };
static_assert(std::size(OutputFormats) == std::size_t(SampleFormat::MuLaw) + 1);

const OutputFormat& outputFormat(SampleFormat format)
{
    return OutputFormats[std::size_t(format)];
}

// Hands the samples to `write` a slice at a time; false when the sound was stopped first or a
// write failed.
template <class Write>
bool writeSlices(const WaveSound& sound, const std::stop_token& stop, Write&& write)
{
    const qsizetype slice
        = qsizetype(std::max(1, sound.rate / SlicesPerSecond)) * sound.bytesPerFrame;
    for (qsizetype at = 0; at < sound.samples.size(); at += slice) {
        if (stop.stop_requested()
            || !write(sound.samples.constData() + at, std::min(slice, sound.samples.size() - at)))
            return false;
    }
    return true;
}

// False when there is no sound server to take the sound.
bool playThroughServer(const WaveSound& sound, const std::stop_token& stop)
{
    const pa_sample_spec spec { outputFormat(sound.format).server, std::uint32_t(sound.rate),
        std::uint8_t(sound.channels) };
    const auto unset = std::uint32_t(-1);
    const pa_buffer_attr buffer { unset, std::uint32_t(pa_usec_to_bytes(OutputLatencyUs, &spec)),
        unset, unset, unset };
    int error = 0;
    pa_simple* server = pa_simple_new(
        nullptr, ClientName, PA_STREAM_PLAYBACK, nullptr, "sound", &spec, nullptr, &buffer, &error);
    if (!server)
        return false;
    const bool whole = writeSlices(sound, stop, [&](const char* data, qsizetype size) {
        return pa_simple_write(server, data, std::size_t(size), &error) >= 0;
    });
    if (whole)
        pa_simple_drain(server, &error);
    else
        pa_simple_flush(server, &error);
    pa_simple_free(server);
    return true;
}

// A machine without a sound device is no failure: ALSA's complaints stay out of the terminal.
void quietDevice(const char*, int, const char*, int, const char*, ...) { }

bool writeFrames(snd_pcm_t* device, const char* data, qsizetype size, int bytesPerFrame)
{
    auto frames = snd_pcm_uframes_t(size / bytesPerFrame);
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(device, data, frames);
        if (written < 0)
            written = snd_pcm_recover(device, int(written), 1);
        if (written < 0)
            return false;
        data += written * bytesPerFrame;
        frames -= snd_pcm_uframes_t(written);
    }
    return true;
}

// False when the default device cannot be opened for the sound.
bool playThroughDevice(const WaveSound& sound, const std::stop_token& stop)
{
    snd_lib_error_set_handler(&quietDevice);
    snd_pcm_t* device = nullptr;
    // A device that another program holds is no reason to wait: it counts as none.
    if (snd_pcm_open(&device, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_nonblock(device, 0);
    if (snd_pcm_set_params(device, outputFormat(sound.format).device, SND_PCM_ACCESS_RW_INTERLEAVED,
            unsigned(sound.channels), unsigned(sound.rate), 1, OutputLatencyUs)
        < 0) {
        snd_pcm_close(device);
        return false;
    }
    const bool whole = writeSlices(sound, stop, [&](const char* data, qsizetype size) {
        return writeFrames(device, data, size, sound.bytesPerFrame);
    });
    if (whole)
        snd_pcm_drain(device);
    else
        snd_pcm_drop(device);
    snd_pcm_close(device);
    return true;
}

// Without a sound output the sound still takes its time, as a caller that waits for it expects.
void waitOutLength(const WaveSound& sound, const std::stop_token& stop)
{
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock(mutex);
    stopped.wait_for(
        lock, stop, std::chrono::duration<double>(sound.seconds()), [] { return false; });
}

void play(const WaveSound& sound, const std::stop_token& stop)
{
    if (!playThroughServer(sound, stop) && !playThroughDevice(sound, stop))
        waitOutLength(sound, stop);
}

} // namespace

SystemSoundPlayer::SystemSoundPlayer() = default;
SystemSoundPlayer::~SystemSoundPlayer() = default;

void SystemSoundPlayer::sndPlaySound(const QString& path, int flags)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    std::optional<WaveSound> sound = ReadWaveSound(file.readAll());
    // A new sound stops the one that plays.
    m_playing = {};
    if (!sound) {
        if (!m_engine)
            m_engine = std::make_unique<MpvSoundPlayer>();
        m_engine->sndPlaySound(path, flags);
        return;
    }
    if (m_engine)
        m_engine->stop();
    m_playing = std::jthread(
        [sound = std::move(*sound)](const std::stop_token& stop) { play(sound, stop); });
    if (flags == SND_SYNC)
        m_playing.join();
}

} // namespace kestova
