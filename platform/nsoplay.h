#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class QWidget;

namespace kestova {

// The control's play state, numbered as the control numbers it.
enum class PlayState { Stopped = 0, Paused = 1, Playing = 2 };

// The size at which the picture is shown, numbered as the control numbers it.
enum class DisplaySize { Own = 0, Half = 1, Double = 2 };

// How many times its own size the picture is shown at.
inline double DisplayFactor(DisplaySize size)
{
    return size == DisplaySize::Half ? 0.5 : size == DisplaySize::Double ? 2.0 : 1.0;
}

// The error number of a media that does not exist (a missing file, a deleted clip).
inline constexpr std::uint32_t MediaNotFoundError = 0xC00C001C;
// The other error numbers of the player control.
inline constexpr std::uint32_t MediaUnplayableError = 0x80004005; // opened, but cannot be played
inline constexpr std::uint32_t MediaRefusedError = 0x80070005; // a kind of location we never open
inline constexpr std::uint32_t MediaUnreachableError = 0x800704C9; // refused, no route, no name
inline constexpr std::uint32_t MediaTimeoutError = 0x800705B4; // the open or the server hung
inline constexpr std::uint32_t NoMediaError = 0x8000FFFF; // a member that needs open media
inline constexpr std::uint32_t InvalidValueError = 0x80070057;

// The media-player control: a method per member the program uses. Every member may fail; a
// failure is a PlatformError whose number the callers inspect.
class NSOPlay : public QObject {
    Q_OBJECT
public:
    ~NSOPlay() override = default;

    // Opens the media at `location` (a path or URL) and waits until it is open; "" releases
    // the open media.
    virtual void setMedia(const QString& location) = 0;
    // The location that a redirector file given to setMedia names without its password: the
    // control opens it with the password. Controls without network access ignore it.
    virtual void setRedirectorLocation(const QString& location) { (void)location; }
    // Read once after opening: they fail when no media is open.
    virtual int trackCount() = 0;
    virtual QString mediaTitle() = 0;

    // Seconds.
    virtual double length() = 0;
    virtual double position() = 0;
    virtual void setPosition(double seconds) = 0;
    virtual PlayState playState() = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

    // The picture's measures: both 0 when the media has no picture.
    virtual int pictureHeight() = 0;
    virtual int pictureWidth() = 0;
    virtual void setDisplaySize(DisplaySize size) = 0;

    // The control's size on its window, in twips: the size at which the picture is shown.
    virtual double width() = 0;
    virtual double height() = 0;

    // Places the control's picture area on `host` (the video window) at its top left corner.
    virtual void attachView(QWidget* host) = 0;

Q_SIGNALS:
    // Each time a command or the end of the stream changes the play state, for the desktop's
    // services; a control may tell nothing.
    void playStateChanged(PlayState state);
};

} // namespace kestova
