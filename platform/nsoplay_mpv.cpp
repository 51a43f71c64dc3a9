#include "platform/nsoplay_mpv.h"

#include "platform/errors.h"
#include "platform/events.h"
#include "platform/mpv_audio.h"
#include "platform/mpv_frame_renderer.h"
#include "platform/nsoplay_location.h"
#include "platform/twips.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <mpv/client.h>
#include <mpv/render.h>

#include <malloc.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <vector>

namespace kestova {

namespace {

// Reply ids of the observed properties.
enum Observed : std::uint64_t { ObservedDuration = 1, ObservedTimePos };

// How long a truncated clip may take to tell its length after it has loaded, and how often it
// is asked for meanwhile.
constexpr int DurationWaitMs = 1000;
constexpr int DurationPollMs = 50;

// While a media opens, the longest wait for window events before the open looks at its time
// limit again.
constexpr int OpenPumpMs = 20;

// Memory blocks of this size or more are taken from and given back to the system directly.
constexpr int LargeBlockBytes = 1024 * 1024;

// How long a reading of the end flag is taken again before it is asked for anew.
constexpr int EndFlagReuseMs = 250;

// The engine's messages from this level up go to the log.
constexpr char EngineLogLevel[] = "warn";

void logEngineMessage(const mpv_event_log_message& message)
{
    if (message.log_level > MPV_LOG_LEVEL_WARN)
        return;
    const QString text = QStringLiteral("[%1] %2").arg(
        QString::fromUtf8(message.prefix), QString::fromUtf8(message.text).trimmed());
    if (message.log_level == MPV_LOG_LEVEL_WARN)
        qCWarning(lcEngine).noquote() << text;
    else
        qCCritical(lcEngine).noquote() << text;
}

// The control's design size on its window, in pixels (675 x 450 twips).
constexpr QSize DesignSize(45, 30);

[[noreturn]] void fail(std::uint32_t number, const QString& description)
{
    throw PlatformError(number, description);
}

double secondsFromEnvironment(const char* name, double fallback)
{
    bool ok = false;
    const double value = qEnvironmentVariable(name).toDouble(&ok);
    return ok && value > 0 ? value : fallback;
}

std::optional<double> doubleProperty(mpv_handle* mpv, const char* name)
{
    double value = 0;
    if (mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &value) < 0)
        return std::nullopt;
    return value;
}

std::int64_t intProperty(mpv_handle* mpv, const char* name)
{
    std::int64_t value = 0;
    return mpv_get_property(mpv, name, MPV_FORMAT_INT64, &value) < 0 ? 0 : value;
}

bool flagProperty(mpv_handle* mpv, const char* name)
{
    int value = 0;
    return mpv_get_property(mpv, name, MPV_FORMAT_FLAG, &value) >= 0 && value;
}

QString stringProperty(mpv_handle* mpv, const char* name)
{
    char* value = mpv_get_property_string(mpv, name);
    const QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}

} // namespace

MpvControlSettings MpvControlSettings::fromEnvironment()
{
    MpvControlSettings settings;
    settings.openTimeout = secondsFromEnvironment("KESTOVA_OPEN_TIMEOUT", settings.openTimeout);
    settings.networkTimeout
        = secondsFromEnvironment("KESTOVA_NETWORK_TIMEOUT", settings.networkTimeout);
    return settings;
}

MpvPlayerControl::MpvPlayerControl()
    : MpvPlayerControl(MpvControlSettings::fromEnvironment())
{
}

MpvPlayerControl::MpvPlayerControl(const MpvControlSettings& settings)
    : m_settings(settings)
    , m_receiver(std::make_unique<QObject>())
{
    initialise();
}

MpvPlayerControl::~MpvPlayerControl()
{
    // The render context goes first: freeing it waits for the engine's video output, and no
    // callback runs once the callbacks are cleared; the rendering thread stops before it.
    if (m_render) {
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        m_renderer.reset();
        mpv_render_context_free(m_render);
    }
    if (m_mpv) {
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        mpv_terminate_destroy(m_mpv);
    }
    // Deleting the receiver drops any queued call still aimed at this control.
    m_receiver.reset();
    if (m_view)
        m_view->setOnGoing({});
    delete m_view.data();
}

void MpvPlayerControl::initialise()
{
    // The engine reads the start of every file it opens into a fresh buffer of 10 MiB and frees
    // it soon after. The C library's adaptive threshold would keep the second such buffer in
    // the heap for the rest of the run; blocks this large go back to the system instead.
    mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);
    // libmpv refuses to start under any other numeric locale.
    std::setlocale(LC_NUMERIC, "C");
    m_mpv = mpv_create();
    if (!m_mpv)
        return;
    const bool video
        = m_settings.video && qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const QByteArray networkTimeout = QByteArray::number(m_settings.networkTimeout);
    // No user configuration, scripts, youtube-dl, key bindings or on-screen display: the
    // engine plays exactly the clip it is given, paused until told to play, and keeps it open
    // at its end.
    const std::vector<std::pair<const char*, const char*>> options = { { "config", "no" },
        { "terminal", "no" }, { "load-scripts", "no" }, { "ytdl", "no" }, { "osc", "no" },
        { "load-stats-overlay", "no" }, { "load-osd-console", "no" },
        { "load-auto-profiles", "no" }, { "input-default-bindings", "no" },
        { "input-vo-keyboard", "no" }, { "resume-playback", "no" }, { "sub-auto", "no" },
        { "audio-file-auto", "no" }, { "cover-art-auto", "no" }, { "audio-display", "no" },
        { "access-references", "no" }, { "load-unsafe-playlists", "no" }, { "osd-level", "0" },
        { "keep-open", "yes" }, { "idle", "yes" }, { "pause", "yes" }, { "hwdec", "no" },
        // Without it a clip with sound fails to load on a machine without a sound device.
        { "audio-fallback-to-null", "yes" }, { "network-timeout", networkTimeout.constData() },
        { "ao", MpvAudioOutputs },
        // A clip opens no further location from inside itself: without this, a session
        // description named like a clip makes the engine listen for RTP on any port it names.
        { "demuxer-lavf-o", "protocol_whitelist=none" },
        // Where the engine draws into the video window itself, the window stays as the user
        // knows it: it takes no pointer events, keeps the pointer shown and leaves the screen
        // saver alone.
        { "input-cursor", "no" }, { "cursor-autohide", "no" }, { "stop-screensaver", "no" },
        { "vo", video ? "libmpv" : "null" } };
    for (const auto& [name, value] : options)
        mpv_set_option_string(m_mpv, name, value);
    if (mpv_initialize(m_mpv) < 0) {
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    mpv_request_log_messages(m_mpv, EngineLogLevel);
    mpv_observe_property(m_mpv, ObservedDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, ObservedTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_set_wakeup_callback(m_mpv, &MpvPlayerControl::onWakeup, this);
    if (video)
        createRenderContext();
}

void MpvPlayerControl::createRenderContext()
{
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW) },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    if (mpv_render_context_create(&m_render, m_mpv, params) < 0) {
        m_render = nullptr;
        return;
    }
    m_renderer = std::make_unique<MpvFrameRenderer>(m_render, [this] { postFrame(); });
    m_renderer->setTargetSize(framePixels());
    mpv_render_context_set_update_callback(m_render, &MpvPlayerControl::onRenderUpdate, this);
}

void MpvPlayerControl::onWakeup(void* opaque)
{
    // Only noted: the monitor loop reads the queue on every pass, and waking the GUI thread for
    // each event would only add passes. While a media opens, or while the first frame is
    // awaited for the trace, the GUI thread is woken, so the event is taken when it comes.
    auto* control = static_cast<MpvPlayerControl*>(opaque);
    control->m_eventsWaiting = true;
    if (control->m_opening && !control->m_openWakePosted.exchange(true))
        QMetaObject::invokeMethod(
            control->m_receiver.get(), [control] { control->m_openWakePosted = false; },
            Qt::QueuedConnection);
    if (control->m_awaitingFirstFrame && !control->m_drainPosted.exchange(true))
        QMetaObject::invokeMethod(
            control->m_receiver.get(),
            [control] {
                control->m_drainPosted = false;
                control->drainEvents();
            },
            Qt::QueuedConnection);
}

void MpvPlayerControl::onRenderUpdate(void* control)
{
    static_cast<MpvPlayerControl*>(control)->m_renderer->requestRender();
}

// Called on the rendering thread: the GUI thread shows the frame when it next takes events.
void MpvPlayerControl::postFrame()
{
    if (!m_framePosted.exchange(true))
        QMetaObject::invokeMethod(
            m_receiver.get(), [this] { presentFrame(); }, Qt::QueuedConnection);
}

void MpvPlayerControl::presentFrame()
{
    m_framePosted = false;
    QImage frame = m_renderer->takeFrame();
    if (frame.isNull())
        return;
    if (m_view)
        frame = m_view->showFrame(std::move(frame));
    else
        m_renderer->setTargetSize(framePixels());
    m_renderer->recycle(std::move(frame));
}

// Without a view the frames are still taken, or the engine's video output would stall.
QSize MpvPlayerControl::framePixels() const
{
    const QSize pixels = m_view ? m_view->framePixels() : QSize();
    return pixels.isEmpty() ? DesignSize : pixels;
}

// Asking the engine for events when it has none still costs a wait on it; it tells of new
// events through the wakeup callback, so the queue is read only after one. The callback comes
// again for the first event after the queue has been read empty.
void MpvPlayerControl::drainEvents()
{
    // An open in progress reads the queue itself.
    if (!m_mpv || m_opening || !m_eventsWaiting.exchange(false))
        return;
    for (;;) {
        const mpv_event* event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        handleEvent(*event);
    }
}

void MpvPlayerControl::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        std::optional<double> value;
        if (property->format == MPV_FORMAT_DOUBLE)
            value = *static_cast<const double*>(property->data);
        if (event.reply_userdata == ObservedDuration)
            m_duration = value;
        else if (event.reply_userdata == ObservedTimePos)
            m_timePos = value;
        return;
    }
    case MPV_EVENT_LOG_MESSAGE:
        logEngineMessage(*static_cast<const mpv_event_log_message*>(event.data));
        noteShownFrame(event);
        return;
    case MPV_EVENT_PLAYBACK_RESTART:
        m_seekPending = false;
        forgetEndFlag();
        return;
    case MPV_EVENT_END_FILE: {
        // With keep-open the clip stays loaded at its end; an end that unloads it is a failure
        // of the stream, which leaves the control stopped where it was.
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (m_loaded && end->playlist_entry_id == m_entry && !m_ended) {
            m_requested = currentPosition();
            m_holdRequested = true;
            setIntent(PlayState::Stopped);
            m_ended = true;
        }
        return;
    }
    default:
        return;
    }
}

// --- Opening ------------------------------------------------------------------------------

void MpvPlayerControl::open(const QString& media)
{
    if (!m_mpv)
        fail(MediaUnplayableError, QStringLiteral("The media engine could not be started."));
    // Windows keep painting while a media opens, so a command could come in meanwhile: it
    // starts no second open.
    if (m_opening)
        fail(InvalidValueError, QStringLiteral("Another media is being opened."));
    drainEvents();
    unload();
    if (media.isEmpty()) {
        releaseVideoOutput();
        return;
    }
    // A media opened after an empty one gets its picture back.
    giveViewToEngine();
    m_opening = true;
    try {
        loadMedia(media);
    } catch (...) {
        m_opening = false;
        // What the engine said of the failure is in the log too.
        m_eventsWaiting = true;
        drainEvents();
        throw;
    }
    m_opening = false;
    m_loaded = true;
    // A clip without a picture has nothing to draw: the video output would only keep waking.
    if (m_picture.isEmpty())
        releaseVideoOutput();
    resizeView();
}

void MpvPlayerControl::loadMedia(const QString& media)
{
    // The open limit covers the existence check and the engine's loading together.
    const QDeadlineTimer deadline(static_cast<qint64>(m_settings.openTimeout * 1000));
    const EventWaitBound pumpBound(OpenPumpMs);
    const MediaLocation location = resolveMedia(media);
    checkMediaExists(location,
        std::max(0.1, std::min(deadline.remainingTimeNSecs() / 1e9, m_settings.networkTimeout)),
        doEvents);
    m_entry = startLoading(location.target);
    waitUntilLoaded(m_entry, deadline);
    readLoadedMedia();
    awaitDuration();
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
            abortOpen(MediaTimeoutError, QStringLiteral("Opening the media took too long."));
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
                abortOpen(MediaUnplayableError, QStringLiteral("The media is not a clip."));
            const int error = end->reason == MPV_END_FILE_REASON_ERROR ? end->error : 0;
            fail(MediaUnplayableError,
                error ? QString::fromUtf8(mpv_error_string(error))
                      : QStringLiteral("The media ended while it was being opened."));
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

// --- Playing ------------------------------------------------------------------------------

void MpvPlayerControl::requireMedia() const
{
    if (!m_loaded)
        fail(NoMediaError, QStringLiteral("No media is open."));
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

void MpvPlayerControl::requireStream() const
{
    requireMedia();
    if (m_ended)
        fail(MediaUnplayableError, QStringLiteral("The media's stream has broken off."));
}

void MpvPlayerControl::play()
{
    requireStream();
    drainEvents();
    setPaused(false);
    setIntent(PlayState::Playing);
    forgetEndFlag();
}

void MpvPlayerControl::pause()
{
    requireStream();
    drainEvents();
    setPaused(true);
    // The engine's position still creeps on for a moment after a pause (the sound output
    // settling): hold the position at which it was paused.
    if (const std::optional<double> now = doubleProperty(m_mpv, "time-pos"))
        m_timePos = now;
    setIntent(PlayState::Paused);
    holdPosition();
}

void MpvPlayerControl::setIntent(PlayState intent)
{
    const bool changed = intent != m_intent;
    m_intent = intent;
    if (changed && m_stateListener)
        m_stateListener(intent);
}

void MpvPlayerControl::setStateListener(std::function<void(PlayState)> listener)
{
    m_stateListener = std::move(listener);
}

// The engine's own stop would unload the clip; ours pauses at the start and remembers.
void MpvPlayerControl::stop()
{
    if (!m_loaded)
        return;
    drainEvents();
    if (!m_ended) {
        setPaused(true);
        seekTo(0);
    }
    setIntent(PlayState::Stopped);
}

void MpvPlayerControl::setDisplaySize(DisplaySize size)
{
    if (size != DisplaySize::Own && size != DisplaySize::Half && size != DisplaySize::Double)
        fail(InvalidValueError, QStringLiteral("The display size must be 0, 1 or 2."));
    m_displaySize = size;
    resizeView();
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
    drainEvents();
    return currentPosition();
}

double MpvPlayerControl::currentPosition()
{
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
    drainEvents();
    // At the end the engine holds the last picture, paused.
    if (m_intent == PlayState::Playing && atEnd())
        return PlayState::Paused;
    return m_intent;
}

double MpvPlayerControl::knownLength() const
{
    requireMedia();
    if (!m_duration)
        fail(MediaUnplayableError, QStringLiteral("The length of the media is not known."));
    return *m_duration;
}

// --- Size and view ------------------------------------------------------------------------

QSize MpvPlayerControl::shownSize() const
{
    if (!m_loaded)
        return DesignSize;
    const double factor = DisplayFactor(m_displaySize);
    return QSize(static_cast<int>(std::lround(m_picture.width() * factor)),
        static_cast<int>(std::lround(m_picture.height() * factor)));
}

void MpvPlayerControl::resizeView()
{
    if (m_view)
        m_view->setGeometry(QRect(QPoint(0, 0), shownSize()));
    if (m_renderer)
        m_renderer->setTargetSize(framePixels());
}

double MpvPlayerControl::width()
{
    return pixelsToTwips(shownSize().width());
}
double MpvPlayerControl::height()
{
    return pixelsToTwips(shownSize().height());
}

void MpvPlayerControl::attachView(QWidget* host)
{
    if (!m_view)
        m_view = new NSOPlayView(host);
    else
        m_view->setParent(host);
    resizeView();
    m_view->show();
    giveViewToEngine();
}

// Handing each software-rendered frame to the GUI thread and through Qt's backing store to
// the X server makes playing cost about a quarter more than with the engine's own X11 output,
// which puts the frame into the window from its video thread. So on X11 the view gets a window
// of its own, and the engine draws into that (into a window inside it that follows its size).
// Every other display keeps the software path.
void MpvPlayerControl::giveViewToEngine()
{
    if (m_engineDraws || !m_view || !m_render || !m_settings.engineWindow
        || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_view->setAttribute(Qt::WA_NativeWindow);
    const QByteArray window = QByteArray::number(quint64(m_view->winId()));
    // The video output is set up at once, not when the first clip opens: it takes a while.
    if (mpv_set_property_string(m_mpv, "wid", window.constData()) < 0
        || mpv_set_property_string(m_mpv, "vo", "x11") < 0
        || mpv_set_property_string(m_mpv, "force-window", "yes") < 0)
        return;
    m_engineDraws = true;
    // A window that goes while the engine draws into it would take the engine's video output
    // down with it: the engine lets go of it first, and plays on without a picture.
    m_view->setOnGoing([this] { releaseVideoOutput(); });
    if (m_view->tracesFirstFrame()) {
        m_awaitingFirstFrame = true;
        mpv_request_log_messages(m_mpv, "v");
    }
}

// The engine's video output stops drawing and lets go of its window: it would otherwise keep
// running while the windows close.
void MpvPlayerControl::releaseVideoOutput()
{
    if (!m_engineDraws)
        return;
    mpv_set_property_string(m_mpv, "force-window", "no");
    mpv_set_property_string(m_mpv, "vo", "null");
    m_engineDraws = false;
}

// The engine's own line once its video output has shown a clip's first frame, the line the
// benchmark's reference is timed by.
void MpvPlayerControl::noteShownFrame(const mpv_event& event)
{
    const auto* message = static_cast<const mpv_event_log_message*>(event.data);
    if (!m_awaitingFirstFrame || qstrcmp(message->prefix, "cplayer") != 0
        || !QByteArrayView(message->text).startsWith("first video frame after restart shown"))
        return;
    m_awaitingFirstFrame = false;
    mpv_request_log_messages(m_mpv, EngineLogLevel);
    if (m_view)
        m_view->engineShowedFrame();
}

// --- Members ------------------------------------------------------------------------------

void MpvPlayerControl::setMedia(const QString& location)
{
    open(location);
}

int MpvPlayerControl::openCheckNumber()
{
    requireMedia();
    return static_cast<int>(intProperty(m_mpv, "track-list/count"));
}

QString MpvPlayerControl::openCheckText()
{
    requireMedia();
    return stringProperty(m_mpv, "media-title");
}

double MpvPlayerControl::length()
{
    drainEvents();
    return knownLength();
}

void MpvPlayerControl::setPosition(double seconds)
{
    requireStream();
    if (!std::isfinite(seconds))
        fail(InvalidValueError, QStringLiteral("The position must be a number."));
    drainEvents();
    seekTo(seconds);
}

int MpvPlayerControl::pictureMeasure1()
{
    requireMedia();
    return m_picture.height();
}

int MpvPlayerControl::pictureMeasure2()
{
    requireMedia();
    return m_picture.width();
}

} // namespace kestova
