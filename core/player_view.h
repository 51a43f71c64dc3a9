#pragma once

#include <QString>

namespace kestova {

// What playback shows on the player window; the player window implements it, so that the
// commands and the monitor loop need none of its controls.
class PlayerView {
public:
    virtual ~PlayerView() = default;

    // The pause button in place of the play button while playing, the play button otherwise.
    virtual void showPlaying(bool playing) = 0;
    // The position slider runs from 0 to `maximum` (tenths of a second) in steps of 1.
    virtual void setSliderRange(int maximum) = 0;
    // Widens the slider's range to `maximum` when it is narrower.
    virtual void growSliderRange(int maximum) = 0;
    virtual void setSliderPosition(int units) = 0;
    virtual void setStatusWord(const QString& word) = 0;
    virtual void setRunningTime(const QString& text) = 0;
    virtual void takeKeyboardFocus() = 0;
    virtual void keepOnTop() = 0;
};

} // namespace kestova
