#pragma once

#include <memory>

struct mpv_handle;
struct mpv_event_log_message;

namespace kestova {

class NSOPlayView;

// Where the player control's pictures go: rendered in software and painted by the view, or
// drawn by the engine into the view's own window. The control picks one when it is made; without
// one there is no picture.
class MpvVideoOutput {
public:
    virtual ~MpvVideoOutput() = default;

    // The view that shows the pictures has come or changed its size.
    virtual void showOn(NSOPlayView& view) = 0;
    // Whether the media being opened or open has a picture; with none open it has none.
    virtual void setPictureWanted(bool wanted) = 0;
    // Each log line of the engine.
    virtual void noteLogMessage(const mpv_event_log_message& message) = 0;
};

// The engine renders each frame in software, on a thread of our own, for the view to paint; the
// engine's video output must be "libmpv". Null when the engine cannot render so.
std::unique_ptr<MpvVideoOutput> makeSoftwareOutput(mpv_handle* mpv);

// The engine draws into the view's window itself, with its X11 video output.
std::unique_ptr<MpvVideoOutput> makeEngineWindowOutput(mpv_handle* mpv);

} // namespace kestova
