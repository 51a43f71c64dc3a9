#pragma once

#include "media/mpv_video_output.h"
#include "media/nsoplay_view.h"
#include "platform/nsoplay.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;

namespace kestova {

class CurlStreamProtocol;
class TlsTrust;
struct MediaLocation;
struct StreamOutcome;

// How the control waits. The program reads them from the environment: KESTOVA_OPEN_TIMEOUT
// and KESTOVA_NETWORK_TIMEOUT, in seconds.
struct MpvControlSettings {
    // An open that has not finished by then counts as failed.
    double openTimeout = 20;
    // A network connection or read that stalls this long fails.
    double networkTimeout = 15;
    // Shows pictures in the view; without it (or without a GUI) there is no video output.
    bool video = true;
    // On an X11 display the engine puts its pictures into the view's own X window, as its X11
    // video output does for a window of its own; otherwise, or without it, pictures are
    // rendered in software and painted by the view. The control takes one of the two when it
    // is made.
    bool engineWindow = true;
    // The FtpTls rule and the recorded server keys for ftp:// clips; without it, auto with no
    // key recorded.
    std::shared_ptr<TlsTrust> trust;
    // The CAs against which https:// clips, and ftp:// ones under `require`, are checked: the
    // file that SSL_CERT_FILE names, else the system's.
    QString caFile;

    static MpvControlSettings fromEnvironment();
};

// The player control on libmpv: one engine handle behind the control's members.
class MpvPlayerControl final : public NSOPlay {
public:
    MpvPlayerControl();
    explicit MpvPlayerControl(const MpvControlSettings& settings);
    ~MpvPlayerControl() override;
    MpvPlayerControl(const MpvPlayerControl&) = delete;
    MpvPlayerControl& operator=(const MpvPlayerControl&) = delete;

    void setMedia(const QString& location) override;
    void setRedirectorLocation(const QString& location) override
    {
        m_redirectorLocation = location;
    }
    int trackCount() override;
    QString mediaTitle() override;
    double length() override;
    double position() override;
    void setPosition(double seconds) override;
    PlayState playState() override;
    void play() override;
    void pause() override;
    void stop() override;
    int pictureHeight() override;
    int pictureWidth() override;
    void setDisplaySize(DisplaySize size) override;
    double width() override;
    double height() override;
    void attachView(QWidget* host) override;

private:
    // What the user asked for last; the play state follows it but for the end of the clip.
    void setIntent(PlayState intent);

    void initialise();
    void takeEvents();
    void handleEvent(const mpv_event& event);

    void open(const QString& media);
    void unload();
    std::int64_t startLoading(const QString& target);
    void loadMedia(const QString& media);
    QString engineTarget(const MediaLocation& location);
    void settleStream(const MediaLocation& location);
    [[noreturn]] void failStream(const MediaLocation& location, const StreamOutcome& outcome);
    void waitUntilLoaded(std::int64_t entry, const QDeadlineTimer& deadline);
    const mpv_event* nextOpenEvent(const QDeadlineTimer& deadline);
    [[noreturn]] void abortOpen(std::uint32_t number, const QString& description);
    void awaitDuration();
    void readLoadedMedia();

    void requireMedia() const;
    void requireStream() const;
    void command(std::initializer_list<const char*> words);
    void setPaused(bool paused);
    void seekTo(double seconds);
    bool seekPending();
    void holdPosition();

    bool atEnd();
    void forgetEndFlag();
    double currentPosition();

    QSize shownSize() const;
    void resizeView();
    void setPictureWanted(bool wanted);

    // Called on the engine's threads: it only hands on work.
    static void onWakeup(void* control);

    MpvControlSettings m_settings;
    QString m_redirectorLocation;
    // Lives as long as the engine's core, which calls it.
    std::unique_ptr<CurlStreamProtocol> m_streams;
    mpv_handle* m_mpv = nullptr;
    // Where the pictures go; none without video.
    std::unique_ptr<MpvVideoOutput> m_output;
    // Lives in the GUI thread; queued calls from the engine's threads go through it.
    std::unique_ptr<QObject> m_receiver;
    QPointer<NSOPlayView> m_view;
    // A call to take the engine's events is on its way to the GUI thread.
    std::atomic<bool> m_takePosted { false };
    // While a media opens, the open reads the engine's events itself.
    bool m_opening = false;

    // The open media.
    bool m_loaded = false;
    std::int64_t m_entry = -1; // the engine's playlist entry of the open media
    bool m_ended = false; // the stream broke off and the engine let the media go
    PlayState m_intent = PlayState::Stopped;
    std::optional<double> m_duration;
    std::optional<double> m_timePos; // the last position read
    bool m_seekPending = false;
    QElapsedTimer m_seekStarted;
    // The engine's end flag as last read, and when.
    bool m_endFlag = false;
    QElapsedTimer m_endFlagRead;
    // Until playback has really moved on from a set position, the position reads as that.
    bool m_holdRequested = false;
    double m_requested = 0;
    QSize m_picture { 0, 0 }; // the picture's own shown size in pixels; empty for sound only
    DisplaySize m_displaySize = DisplaySize::Own;
};

} // namespace kestova
