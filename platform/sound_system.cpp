#include "platform/sound_system.h"

#include "platform/sound_file.h"

#include <QFileInfo>

#include <alsa/asoundlib.h>
#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kestova {

namespace {

// Samples go to the output a slice at a time, so that a stopped sound ends within a slice; the
// output holds little more than that, so that the end of a sound is soon drained.
constexpr int SlicesPerSecond = 20;
constexpr unsigned OutputLatencyUs = 100000;

constexpr char ClientName[] = "Kestova Mail Player";

// Decodes the sound a slice at a time and hands each to `write` (the samples and their count of
// frames); false when the sound was stopped first or a write failed.
template <class Write>
bool writeSlices(SoundFile& sound, const std::stop_token& stop, Write&& write)
{
    const qsizetype sliceFrames = std::max(1, sound.rate() / SlicesPerSecond);
    std::vector<qint16> slice(std::size_t(sliceFrames * sound.channels()));
    while (!stop.stop_requested()) {
        const qsizetype frames = sound.read(slice.data(), sliceFrames);
        if (frames == 0)
            return true;
        if (!write(slice.data(), frames))
            return false;
    }
    return false;
}

qsizetype bytesOf(const SoundFile& sound, qsizetype frames)
{
    return frames * sound.channels() * qsizetype(sizeof(qint16));
}

// False when there is no sound server to take the sound.
bool playThroughServer(SoundFile& sound, const std::stop_token& stop)
{
    const pa_sample_spec spec { PA_SAMPLE_S16NE, std::uint32_t(sound.rate()),
        std::uint8_t(sound.channels()) };
    const auto unset = std::uint32_t(-1);
    const pa_buffer_attr buffer { unset, std::uint32_t(pa_usec_to_bytes(OutputLatencyUs, &spec)),
        unset, unset, unset };
    int error = 0;
    pa_simple* server = pa_simple_new(
        nullptr, ClientName, PA_STREAM_PLAYBACK, nullptr, "sound", &spec, nullptr, &buffer, &error);
    if (!server)
        return false;
    const bool whole = writeSlices(sound, stop, [&](const qint16* samples, qsizetype frames) {
        return pa_simple_write(server, samples, std::size_t(bytesOf(sound, frames)), &error) >= 0;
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

bool writeFrames(snd_pcm_t* device, const qint16* samples, qsizetype frames, int channels)
{
    auto left = snd_pcm_uframes_t(frames);
    while (left > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(device, samples, left);
        if (written < 0)
            written = snd_pcm_recover(device, int(written), 1);
        if (written < 0)
            return false;
        samples += written * channels;
        left -= snd_pcm_uframes_t(written);
    }
    return true;
}

// False when the default device cannot be opened for the sound.
bool playThroughDevice(SoundFile& sound, const std::stop_token& stop)
{
    snd_lib_error_set_handler(&quietDevice);
    snd_pcm_t* device = nullptr;
    // A device that another program holds is no reason to wait: it counts as none.
    if (snd_pcm_open(&device, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_nonblock(device, 0);
    if (snd_pcm_set_params(device, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
            unsigned(sound.channels()), unsigned(sound.rate()), 1, OutputLatencyUs)
        < 0) {
        snd_pcm_close(device);
        return false;
    }
    const bool whole = writeSlices(sound, stop, [&](const qint16* samples, qsizetype frames) {
        return writeFrames(device, samples, frames, sound.channels());
    });
    if (whole)
        snd_pcm_drain(device);
    else
        snd_pcm_drop(device);
    snd_pcm_close(device);
    return true;
}

// Without a sound output the sound still takes its time, as a caller that waits for it expects:
// each slice is decoded and waited out, so that the time is that of the samples the file holds.
void waitOutLength(SoundFile& sound, const std::stop_token& stop)
{
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock(mutex);
    const auto start = std::chrono::steady_clock::now();
    qsizetype played = 0;
    writeSlices(sound, stop, [&](const qint16*, qsizetype frames) {
        played += frames;
        const std::chrono::duration<double> end(double(played) / sound.rate());
        stopped.wait_until(lock, stop,
            start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(end),
            [] { return false; });
        return true;
    });
}

void play(SoundFile& sound, const std::stop_token& stop)
{
    if (!playThroughServer(sound, stop) && !playThroughDevice(sound, stop))
        waitOutLength(sound, stop);
}

} // namespace

// False for a sound that cannot be read, which is silence and leaves the one that plays alone.
bool SystemSoundPlayer::start(const QString& path)
{
    // Only a plain file: opening a named pipe would wait for a writer.
    if (!QFileInfo(path).isFile())
        return false;
    std::optional<SoundFile> sound = SoundFile::open(path);
    if (!sound)
        return false;
    // A new sound stops the one that plays.
    m_playing = {};
    m_playing = std::jthread([sound = std::move(*sound)](const std::stop_token& stop) mutable {
        play(sound, stop);
    });
    return true;
}

void SystemSoundPlayer::sndPlaySound(const QString& path, SoundFlags flags)
{
    if (start(path) && flags == SND_SYNC)
        m_playing.join();
}

void SystemSoundPlayer::sndPlaySoundDuring(
    const QString& path, const std::function<void()>& meanwhile)
{
    const bool playing = start(path);
    meanwhile();
    if (playing)
        m_playing.join();
}

} // namespace kestova
