// The libmpv control: its settings, the engine's set-up and release, and the engine's events.
#include "media/nsoplay_mpv.h"

#include "media/curl_stream.h"
#include "media/mpv_audio.h"
#include "media/mpv_control_parts.h"
#include "media/nsoplay_location.h"
#include "platform/errors.h"
#include "platform/printable_text.h"
#include "platform/process_setup.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <curl/curl.h>
#include <mpv/client.h>

#include <vector>

namespace kestova {

using namespace mpvcontrol;

namespace {

// Reply id of the observed property. The position is not observed: it changes with every block
// of sound, and each change would wake the GUI thread; it is read when it is asked for.
enum Observed : std::uint64_t { ObservedDuration = 1 };

// The two ways of showing pictures, and none.
enum class VideoPath { None, Software, EngineWindow };

VideoPath videoPath(const MpvControlSettings& settings)
{
    if (!settings.video || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return VideoPath::None;
    if (settings.engineWindow && QGuiApplication::platformName() == QLatin1String("xcb"))
        return VideoPath::EngineWindow;
    return VideoPath::Software;
}

void logEngineMessage(const mpv_event_log_message& message)
{
    if (message.log_level > MPV_LOG_LEVEL_WARN)
        return;
    // The engine quotes what servers and clips say.
    const QString text = printableText(QStringLiteral("[%1] %2").arg(
        QString::fromUtf8(message.prefix), QString::fromUtf8(message.text).trimmed()));
    if (message.log_level == MPV_LOG_LEVEL_WARN)
        qCWarning(lcEngine).noquote() << text;
    else
        qCCritical(lcEngine).noquote() << text;
}

double secondsFromEnvironment(const char* name, double fallback)
{
    bool ok = false;
    const double value = qEnvironmentVariable(name).toDouble(&ok);
    return ok && value > 0 ? value : fallback;
}

// The CA file that OpenSSL's own variable names, else the one libcurl was built with.
QString caFileFromEnvironment()
{
    const QString named = qEnvironmentVariable("SSL_CERT_FILE");
    if (!named.isEmpty())
        return named;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(
        curl_easy_init(), curl_easy_cleanup);
    char* path = nullptr;
    if (curl && curl_easy_getinfo(curl.get(), CURLINFO_CAINFO, &path) == CURLE_OK && path)
        return QString::fromLocal8Bit(path);
    return QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
}

} // namespace

namespace mpvcontrol {

void fail(std::uint32_t number, const QString& description)
{
    throw PlatformError(number, description);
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

} // namespace mpvcontrol

MpvControlSettings MpvControlSettings::fromEnvironment()
{
    MpvControlSettings settings;
    settings.openTimeout = secondsFromEnvironment("KESTOVA_OPEN_TIMEOUT", settings.openTimeout);
    settings.networkTimeout
        = secondsFromEnvironment("KESTOVA_NETWORK_TIMEOUT", settings.networkTimeout);
    settings.caFile = caFileFromEnvironment();
    return settings;
}

MpvPlayerControl::MpvPlayerControl()
    : MpvPlayerControl(MpvControlSettings::fromEnvironment())
{
}

MpvPlayerControl::MpvPlayerControl(const MpvControlSettings& settings)
    : m_settings(settings)
    , m_streams(std::make_unique<CurlStreamProtocol>())
    , m_receiver(std::make_unique<QObject>())
{
    initialise();
}

MpvPlayerControl::~MpvPlayerControl()
{
    // The video output goes before the engine it draws for.
    m_output.reset();
    if (m_mpv) {
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        mpv_terminate_destroy(m_mpv);
    }
    // Deleting the receiver drops any queued call still aimed at this control.
    m_receiver.reset();
    delete m_view.data();
}

void MpvPlayerControl::initialise()
{
    requireEngineLocale();
    m_mpv = mpv_create();
    if (!m_mpv)
        return;
    const VideoPath video = videoPath(m_settings);
    const QByteArray networkTimeout = QByteArray::number(m_settings.networkTimeout);
    if (m_settings.caFile.isEmpty())
        m_settings.caFile = caFileFromEnvironment();
    const QByteArray caFile = QFile::encodeName(m_settings.caFile);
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
        // https:// clips are checked against the CAs, as the existence check does.
        { "tls-verify", "yes" }, { "tls-ca-file", caFile.constData() },
        { "ao", MpvAudioOutputs },
        // A clip opens no further location from inside itself: without this, a session
        // description named like a clip makes the engine listen for RTP on any port it names.
        { "demuxer-lavf-o", "protocol_whitelist=none" },
        // Where the engine draws into the video window itself, the window stays as the user
        // knows it: it takes no pointer events, keeps the pointer shown and leaves the screen
        // saver alone.
        { "input-cursor", "no" }, { "cursor-autohide", "no" }, { "stop-screensaver", "no" },
        // Software rendering takes the engine's pictures through its render API; its own X11
        // output is set up once the view has a window.
        { "vo", video == VideoPath::Software ? "libmpv" : "null" } };
    for (const auto& [name, value] : options)
        mpv_set_option_string(m_mpv, name, value);
    if (mpv_initialize(m_mpv) < 0) {
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    // ftp:// clips are read by our own stream, under the FtpTls rule.
    m_streams->registerWith(m_mpv);
    mpv_request_log_messages(m_mpv, EngineLogLevel);
    mpv_observe_property(m_mpv, ObservedDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_set_wakeup_callback(m_mpv, &MpvPlayerControl::onWakeup, this);
    if (video == VideoPath::Software)
        m_output = makeSoftwareOutput(m_mpv);
    else if (video == VideoPath::EngineWindow)
        m_output = makeEngineWindowOutput(m_mpv);
}

// The engine's events are taken on the GUI thread as they come, so the members only read the
// state they left. One queued call at a time: the engine calls back once for the first event
// after its queue has been read empty, and a call already on its way reads what comes meanwhile.
// While a media opens the call also wakes the open's event pump, which reads the queue itself.
void MpvPlayerControl::onWakeup(void* opaque)
{
    auto* control = static_cast<MpvPlayerControl*>(opaque);
    if (!control->m_takePosted.exchange(true))
        QMetaObject::invokeMethod(
            control->m_receiver.get(),
            [control] {
                control->m_takePosted = false;
                control->takeEvents();
            },
            Qt::QueuedConnection);
}

void MpvPlayerControl::takeEvents()
{
    // An open in progress reads the queue itself.
    if (!m_mpv || m_opening)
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
        return;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto& message = *static_cast<const mpv_event_log_message*>(event.data);
        logEngineMessage(message);
        if (m_output)
            m_output->noteLogMessage(message);
        return;
    }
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

} // namespace kestova
