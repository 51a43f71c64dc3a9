// The libmpv control's playback state: play, pause and stop as the control knows them on an
// engine that only pauses, and the position and state read back from it.
#include "media/nsoplay_location.h"
#include "media/nsoplay_mpv.h"

#include "media/mpv_control_parts.h"
#include "platform/errors.h"

#include <QCoreApplication>

#include <mpv/client.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestova {

using namespace mpvcontrol;

namespace {

// How long a reading of the end flag is taken again before it is asked for anew.
constexpr int EndFlagReuseMs = 250;

} // namespace

void MpvPlayerControl::requireMedia() const
{
    if (!m_loaded)
        fail(NoMediaError, QCoreApplication::translate("kestova::Errors", "No media is open."));
}

void MpvPlayerControl::requireStream() const
{
    requireMedia();
    if (m_ended)
        fail(MediaUnplayableError,
            QCoreApplication::translate("kestova::Errors", "The media's stream has broken off."));
}

void MpvPlayerControl::command(std::initializer_list<const char*> words)
{
    std::vector<const char*> list(words);
    list.push_back(nullptr);
    const int status = mpv_command(m_mpv, list.data());
    if (status < 0)
        fail(MediaUnplayableError, QString::fromUtf8(mpv_error_string(status)));
}

void MpvPlayerControl::setPaused(bool paused)
{
    int flag = paused ? 1 : 0;
    const int status = mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
    if (status < 0)
        fail(MediaUnplayableError, QString::fromUtf8(mpv_error_string(status)));
}

void MpvPlayerControl::seekTo(double seconds)
{
    const double target = std::max(0.0, std::min(seconds, m_duration.value_or(seconds)));
    const QByteArray where = QByteArray::number(target, 'f', 3);
    command({ "seek", where.constData(), "absolute+exact" });
    m_requested = target;
    m_holdRequested = true;
    m_seekPending = true;
    m_seekStarted.start();
    forgetEndFlag();
}

// The engine takes a seek in a stream it cannot seek in (beyond what it has cached of a server
// without ranges) and then never restarts: after the network limit the control stops waiting.
bool MpvPlayerControl::seekPending()
{
    if (m_seekPending
        && m_seekStarted.hasExpired(static_cast<qint64>(m_settings.networkTimeout * 1000)))
        m_seekPending = false;
    return m_seekPending;
}

void MpvPlayerControl::holdPosition()
{
    if (m_holdRequested)
        return;
    m_requested = currentPosition();
    m_holdRequested = true;
}

void MpvPlayerControl::play()
{
    requireStream();
    setPaused(false);
    setIntent(PlayState::Playing);
    forgetEndFlag();
}

void MpvPlayerControl::pause()
{
    requireStream();
    setPaused(true);
    // The engine's position still creeps on for a moment after a pause (the sound output
    // settling): hold the position at which it was paused.
    if (const std::optional<double> now = doubleProperty(m_mpv, "time-pos"))
        m_timePos = now;
    setIntent(PlayState::Paused);
    holdPosition();
}

// The engine's own stop would unload the clip; ours pauses at the start and remembers.
void MpvPlayerControl::stop()
{
    if (!m_loaded)
        return;
    if (!m_ended) {
        setPaused(true);
        seekTo(0);
    }
    setIntent(PlayState::Stopped);
}

void MpvPlayerControl::setIntent(PlayState intent)
{
    const bool changed = intent != m_intent;
    m_intent = intent;
    if (changed)
        Q_EMIT playStateChanged(intent);
}

// At its end the engine reads a frame short for video and beyond the length for sound; the
// end flag is asked for directly, as an observed one can miss a quick return to the end. Until
// a seek has been carried out the flag still tells of the place the seek left.
//
// Asking wakes the engine's core, which then runs a round of its own: a monitor loop that asks
// on every pass would keep the core busy. A reading therefore holds for a short while, and
// every command and every restart of playback asks again; between them the flag can only go
// from clear to set, at the end, which is then seen a little later.
bool MpvPlayerControl::atEnd()
{
    if (m_ended || seekPending())
        return false;
    if (!m_endFlagRead.isValid() || m_endFlagRead.hasExpired(EndFlagReuseMs)) {
        m_endFlag = flagProperty(m_mpv, "eof-reached");
        m_endFlagRead.start();
    }
    return m_endFlag;
}

void MpvPlayerControl::forgetEndFlag()
{
    m_endFlagRead.invalidate();
}

double MpvPlayerControl::position()
{
    requireMedia();
    return currentPosition();
}

double MpvPlayerControl::currentPosition()
{
    // Only playing moves the position; a pause holds the one read as it paused, and a stream
    // that broke off has none left, so the last one read stands.
    if (m_intent == PlayState::Playing)
        if (const std::optional<double> now = doubleProperty(m_mpv, "time-pos"))
            m_timePos = now;
    const double end = m_duration.value_or(0);
    // The engine reads early right after a seek (even below 0 for sound): hold the set
    // position until playback has passed it.
    if (m_holdRequested && m_intent == PlayState::Playing && !seekPending() && m_timePos
        && *m_timePos >= m_requested)
        m_holdRequested = false;
    double seconds = 0;
    if (m_holdRequested)
        seconds = m_requested;
    else if (atEnd())
        seconds = end;
    else
        seconds = m_timePos.value_or(0);
    return std::clamp(seconds, 0.0, end);
}

PlayState MpvPlayerControl::playState()
{
    requireMedia();
    // At the end the engine holds the last picture, paused.
    if (m_intent == PlayState::Playing && atEnd())
        return PlayState::Paused;
    return m_intent;
}

double MpvPlayerControl::length()
{
    requireMedia();
    if (!m_duration)
        fail(MediaUnplayableError,
            QCoreApplication::translate(
                "kestova::Errors", "The length of the media is not known."));
    return *m_duration;
}

void MpvPlayerControl::setPosition(double seconds)
{
    requireStream();
    if (!std::isfinite(seconds))
        fail(InvalidValueError,
            QCoreApplication::translate("kestova::Errors", "The position must be a number."));
    seekTo(seconds);
}

} // namespace kestova
