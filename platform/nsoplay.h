#pragma once

#include <QVariant>

#include <cstdint>
#include <functional>

class QWidget;

namespace kestova {

// The media-player control, addressed by the numeric dispatch ids of its members. Every member
// may fail; a failure is a PlatformError whose number the callers inspect.
namespace dispid {
    inline constexpr int Media = 1026; // set: text, the media to open ("" releases it)
    inline constexpr int OpenCheckNumber = 1037; // get: 32-bit integer, read once after opening
    inline constexpr int Length = 1003; // get: double, seconds
    inline constexpr int OpenCheckText = 1009; // get: text, read once after opening
    inline constexpr int PictureMeasure1 = 1002; // get: 32-bit integer, 0 with 1001 = no picture
    inline constexpr int PictureMeasure2 = 1001; // get: 32-bit integer
    inline constexpr int Position = 1027; // get/set: double, seconds
    inline constexpr int PlayState = 1031; // get: 0 stopped, 1 paused, 2 playing
    inline constexpr int DisplaySize = 1032; // set: 0 own size, 1 half, 2 double
    inline constexpr int Play = 2001;
    inline constexpr int Pause = 2002;
    inline constexpr int Stop = 2003;
} // namespace dispid

// The error number of a media that does not exist (a missing file, a deleted clip).
inline constexpr std::uint32_t MediaNotFoundError = 0xC00C001C;

class NSOPlay {
public:
    virtual ~NSOPlay() = default;

    virtual QVariant get(int dispId) = 0;
    virtual void set(int dispId, const QVariant& value) = 0;
    virtual void call(int dispId) = 0;

    // The control's size on its window, in twips: the size at which the picture is shown.
    virtual double width() = 0;
    virtual double height() = 0;

    // Places the control's picture area on `host` (the video window) at its top left corner.
    virtual void attachView(QWidget* host) = 0;

    // Told the play state (0 stopped, 1 paused, 2 playing) each time a command or the end of
    // the stream changes it, for the desktop's services; a control may tell nothing.
    virtual void setStateListener(std::function<void(int state)> listener) { (void)listener; }
};

} // namespace kestova
