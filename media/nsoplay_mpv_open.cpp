// The libmpv control's opening of a media: the location's checks, the engine's loading within
// the open limit, and what is read of the loaded media.
#include "media/nsoplay_mpv.h"

#include "media/curl_stream.h"
#include "media/mpv_control_parts.h"
#include "media/nsoplay_location.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUrl>

#include <curl/curl.h>
#include <mpv/client.h>

#include <algorithm>
#include <cmath>

namespace kestova {

using namespace mpvcontrol;

namespace {

// How long a truncated clip may take to tell its length after it has loaded, and how often it
// is asked for meanwhile.
constexpr int DurationWaitMs = 1000;
constexpr int DurationPollMs = 50;

// While a media opens, the longest wait for window events before the open looks at its time
// limit again.
constexpr int OpenPumpMs = 20;

QString serverOf(const MediaLocation& location)
{
    const QUrl url(location.target);
    return tlsServerName(url.host(), url.port(21));
}

// Why the TLS that the rule asks for did not come about; empty for other failures.
QString tlsFailure(int code, const QString& server)
{
    switch (code) {
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QCoreApplication::translate("kestova::Errors",
            "The Post Office %1 showed a key other than the one recorded at "
            "the first contact; no password was sent. If its key was changed "
            "on purpose, trust the new key in the FTP configuration panel, or "
            "remove the setting \"%2\".")
            .arg(server, tlsKeySetting(server));
    case CURLE_USE_SSL_FAILED:
        return QCoreApplication::translate("kestova::Errors",
            "The server %1 offers no TLS, which the FtpTls rule requires; no "
            "password was sent.")
            .arg(server);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return QCoreApplication::translate(
            "kestova::Errors", "TLS with the server %1 failed (%2); no password was sent.")
            .arg(server, QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(code))));
    default:
        return {};
    }
}

} // namespace

void MpvPlayerControl::open(const QString& media)
{
    if (!m_mpv)
        fail(MediaUnplayableError,
            QCoreApplication::translate(
                "kestova::Errors", "The media engine could not be started."));
    // Windows keep painting while a media opens, so a command could come in meanwhile: it
    // starts no second open.
    if (m_opening)
        fail(InvalidValueError,
            QCoreApplication::translate("kestova::Errors", "Another media is being opened."));
    // What the engine still has to say of the media open until now goes before it is unloaded.
    takeEvents();
    unload();
    if (media.isEmpty()) {
        setPictureWanted(false);
        return;
    }
    // A media opened after an empty one gets its picture back.
    setPictureWanted(true);
    m_opening = true;
    try {
        loadMedia(media);
    } catch (...) {
        m_opening = false;
        // What the engine said of the failure is in the log too.
        takeEvents();
        throw;
    }
    m_opening = false;
    m_loaded = true;
    // What came after the open's last read of the queue is taken now (a stream that broke off
    // at once among it): the call on its way may have come while the open was still reading.
    takeEvents();
    if (m_picture.isEmpty())
        setPictureWanted(false);
    resizeView();
}

void MpvPlayerControl::loadMedia(const QString& media)
{
    // The open limit covers the existence check and the engine's loading together.
    const QDeadlineTimer deadline(static_cast<qint64>(m_settings.openTimeout * 1000));
    const EventWaitBound pumpBound(OpenPumpMs);
    const MediaLocation location = resolveMedia(media, m_redirectorLocation);
    checkLocalMedia(location);
    try {
        m_entry = startLoading(engineTarget(location));
        waitUntilLoaded(m_entry, deadline);
    } catch (const PlatformError&) {
        if (isFtpLocation(location)) {
            settleStream(location);
        } else {
            // Only now is the server asked whether the clip is there at all.
            checkMediaExists(location,
                std::max(
                    0.1, std::min(deadline.remainingTimeNSecs() / 1e9, m_settings.networkTimeout)),
                doEvents, m_settings.caFile);
        }
        throw;
    }
    if (isFtpLocation(location))
        settleStream(location);
    readLoadedMedia();
    awaitDuration();
}

// What the engine is told to open: an ftp:// clip goes through our own stream.
QString MpvPlayerControl::engineTarget(const MediaLocation& location)
{
    if (!isFtpLocation(location))
        return location.target;
    StreamTarget target;
    target.url = location.target;
    target.caFile = m_settings.caFile;
    target.networkTimeout = m_settings.networkTimeout;
    if (m_settings.trust) {
        target.rule = m_settings.trust->rule();
        if (target.rule == TlsRule::Auto)
            target.pinnedKey = m_settings.trust->recordedKey(serverOf(location));
    }
    return m_streams->prepare(target);
}

// After the stream's open: the key of a first TLS contact is recorded, and a failure that the
// stream understands takes the place of the engine's.
void MpvPlayerControl::settleStream(const MediaLocation& location)
{
    const StreamOutcome outcome = m_streams->outcome();
    if (!outcome.seenKey.isEmpty() && m_settings.trust) {
        skipFailure([&] { m_settings.trust->recordKey(serverOf(location), outcome.seenKey); });
        qCInfo(lcPlatform).noquote() << QStringLiteral("The key of %1 is recorded: %2")
                                            .arg(serverOf(location), outcome.seenKey);
    }
    if (outcome.finished && outcome.code != CURLE_OK)
        failStream(location, outcome);
}

void MpvPlayerControl::failStream(const MediaLocation& location, const StreamOutcome& outcome)
{
    switch (outcome.code) {
    case CURLE_REMOTE_FILE_NOT_FOUND:
        fail(MediaNotFoundError,
            QCoreApplication::translate(
                "kestova::Errors", "The media was not found on its server."));
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
        fail(MediaUnreachableError,
            QCoreApplication::translate(
                "kestova::Errors", "The media's server cannot be reached."));
    case CURLE_OPERATION_TIMEDOUT:
        fail(MediaTimeoutError,
            QCoreApplication::translate("kestova::Errors", "The media's server does not answer."));
    default:
        break;
    }
    const QString tls = tlsFailure(outcome.code, serverOf(location));
    const QString why = tls.isEmpty()
        ? QCoreApplication::translate("kestova::Errors", "Reading the media failed: %1")
              .arg(QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(outcome.code))))
        : tls;
    qCWarning(lcPlatform).noquote() << why;
    fail(MediaUnplayableError, why);
}

// The engine's next event, or MPV_EVENT_NONE once the deadline has passed. Meanwhile the event
// pump runs, as in the program's other waits; the engine's wakeup ends each wait for events.
const mpv_event* MpvPlayerControl::nextOpenEvent(const QDeadlineTimer& deadline)
{
    for (;;) {
        const mpv_event* event = mpv_wait_event(m_mpv, 0);
        if (event->event_id != MPV_EVENT_NONE || deadline.hasExpired())
            return event;
        waitEvents();
    }
}

void MpvPlayerControl::unload()
{
    command({ "stop" });
    m_entry = -1;
    m_loaded = false;
    m_ended = false;
    setIntent(PlayState::Stopped);
    m_duration.reset();
    m_timePos.reset();
    m_seekPending = false;
    m_holdRequested = false;
    m_requested = 0;
    m_picture = QSize(0, 0);
    forgetEndFlag();
}

std::int64_t MpvPlayerControl::startLoading(const QString& target)
{
    setPaused(true);
    const QByteArray file = target.toUtf8();
    const char* words[] = { "loadfile", file.constData(), "replace", nullptr };
    mpv_node result;
    const int status = mpv_command_ret(m_mpv, words, &result);
    if (status < 0)
        fail(MediaUnplayableError, QString::fromUtf8(mpv_error_string(status)));
    std::int64_t entry = -1;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < result.u.list->num; ++i) {
            if (qstrcmp(result.u.list->keys[i], "playlist_entry_id") == 0)
                entry = result.u.list->values[i].u.int64;
        }
    }
    mpv_free_node_contents(&result);
    return entry;
}

// Loading runs on the engine's threads; this waits for its outcome within the open limit.
void MpvPlayerControl::waitUntilLoaded(std::int64_t entry, const QDeadlineTimer& deadline)
{
    bool started = false;
    for (;;) {
        const mpv_event* event = nextOpenEvent(deadline);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            abortOpen(MediaTimeoutError,
                QCoreApplication::translate("kestova::Errors", "Opening the media took too long."));
        case MPV_EVENT_START_FILE:
            started = started
                || static_cast<const mpv_event_start_file*>(event->data)->playlist_entry_id
                    == entry;
            break;
        case MPV_EVENT_FILE_LOADED:
            if (started)
                return;
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event->data);
            if (end->playlist_entry_id != entry)
                break;
            // A playlist or a folder would make the engine open further locations of its own.
            if (end->reason == MPV_END_FILE_REASON_REDIRECT)
                abortOpen(MediaUnplayableError,
                    QCoreApplication::translate("kestova::Errors", "The media is not a clip."));
            const int error = end->reason == MPV_END_FILE_REASON_ERROR ? end->error : 0;
            fail(MediaUnplayableError,
                error ? QString::fromUtf8(mpv_error_string(error))
                      : QCoreApplication::translate(
                          "kestova::Errors", "The media ended while it was being opened."));
        }
        default:
            handleEvent(*event);
            break;
        }
    }
}

void MpvPlayerControl::abortOpen(std::uint32_t number, const QString& description)
{
    command({ "stop" });
    fail(number, description);
}

void MpvPlayerControl::readLoadedMedia()
{
    m_duration = doubleProperty(m_mpv, "duration");
    m_timePos = doubleProperty(m_mpv, "time-pos");
    const std::int64_t width = intProperty(m_mpv, "current-tracks/video/demux-w");
    const std::int64_t height = intProperty(m_mpv, "current-tracks/video/demux-h");
    const double par = doubleProperty(m_mpv, "current-tracks/video/demux-par").value_or(1.0);
    if (width > 0 && height > 0)
        m_picture = QSize(
            static_cast<int>(std::lround(width * (par > 0 ? par : 1.0))), static_cast<int>(height));
}

// A clip cut short has no length, or a length of 0, until its first packets are read: the
// length grows from there as the engine finds more of them.
void MpvPlayerControl::awaitDuration()
{
    QDeadlineTimer deadline(DurationWaitMs);
    while (m_duration.value_or(0) <= 0 && !deadline.hasExpired()) {
        const mpv_event* event = nextOpenEvent(
            QDeadlineTimer(std::min<qint64>(DurationPollMs, deadline.remainingTime())));
        if (event->event_id != MPV_EVENT_NONE)
            handleEvent(*event);
        m_duration = doubleProperty(m_mpv, "duration");
    }
}

void MpvPlayerControl::setMedia(const QString& location)
{
    open(location);
}

int MpvPlayerControl::trackCount()
{
    requireMedia();
    return static_cast<int>(intProperty(m_mpv, "track-list/count"));
}

QString MpvPlayerControl::mediaTitle()
{
    requireMedia();
    return stringProperty(m_mpv, "media-title");
}

} // namespace kestova
