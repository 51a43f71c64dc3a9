/*
 * Plays sound files through one libmpv handle, made for the first file that exists and kept until
 * the player is destroyed. A call empties the handle's event queue, loads the file in place of
 * what plays, and for SND_SYNC reads that same queue until the sound is over. Failures end the
 * call silently.
 */
#include "platform/sound_mpv.h"

#include "platform/mpv_audio.h"
#include "platform/process_setup.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <mpv/client.h>

namespace kestova {

MpvSoundPlayer::MpvSoundPlayer() = default;

MpvSoundPlayer::~MpvSoundPlayer()
{
    if (m_mpv)
        mpv_terminate_destroy(m_mpv);
}

bool MpvSoundPlayer::ensureHandle()
{
    if (m_mpv)
        return true;
    // Has to come before mpv_create, which gives no handle unless LC_NUMERIC is "C".
    requireEngineLocale();
    m_mpv = mpv_create();
    if (!m_mpv)
        return false;
    // No built-in scripts either: each would start a script engine of its own for nothing.
    const char* options[][2] = { { "config", "no" }, { "terminal", "no" }, { "load-scripts", "no" },
        { "ytdl", "no" }, { "vid", "no" }, { "video", "no" }, { "audio-display", "no" },
        { "idle", "yes" }, { "input-default-bindings", "no" }, { "audio-fallback-to-null", "yes" },
        { "osc", "no" }, { "load-stats-overlay", "no" }, { "load-osd-console", "no" },
        { "load-auto-profiles", "no" }, { "ao", MpvAudioOutputs } };
    // Set before mpv_initialize, since options such as config and load-scripts have no effect
    // after it.
    for (const auto& option : options)
        mpv_set_option_string(m_mpv, option[0], option[1]);
    if (mpv_initialize(m_mpv) < 0) {
        mpv_terminate_destroy(m_mpv);
        // Null again, so that the next sound tries afresh and the destructor does not destroy the
        // handle twice.
        m_mpv = nullptr;
        return false;
    }
    return true;
}

void MpvSoundPlayer::drainEvents()
{
    while (mpv_wait_event(m_mpv, 0)->event_id != MPV_EVENT_NONE) { }
}

// The end of the file comes before the sound has drained from the output; idle comes after.
void MpvSoundPlayer::waitUntilDone()
{
    // A sound that never reports its end holds the caller for about half a minute, not for good.
    QDeadlineTimer deadline(30000);
    bool started = false;
    bool ended = false;
    while (!deadline.hasExpired()) {
        const mpv_event* event = mpv_wait_event(m_mpv, 0.5);
        // Until the new file has started, an end-of-file event belongs to the sound it replaced.
        if (event->event_id == MPV_EVENT_START_FILE)
            started = true;
        else if (event->event_id == MPV_EVENT_END_FILE && started)
            ended = true;
        else if (event->event_id == MPV_EVENT_IDLE && ended)
            return;
    }
}

void MpvSoundPlayer::sndPlaySound(const QString& path, int flags)
{
    if (!QFileInfo(path).isFile() || !ensureHandle())
        return;
    drainEvents();
    const QByteArray file = path.toLocal8Bit();
    const char* command[] = { "loadfile", file.constData(), "replace", nullptr };
    if (mpv_command(m_mpv, command) < 0)
        return;
    if (flags == SND_SYNC)
        waitUntilDone();
}

void MpvSoundPlayer::stop()
{
    if (!m_mpv)
        return;
    const char* command[] = { "stop", nullptr };
    mpv_command(m_mpv, command);
}

} // namespace kestova
