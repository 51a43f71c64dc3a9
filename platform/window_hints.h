#pragma once

class QColor;
class QWidget;

namespace kestova {

// What a window lets the window manager offer the user. On X11 these are the window's Motif
// functions and EWMH states; other window systems are left to Qt's own flags.
struct WindowHints {
    bool movable = true;
    // Kept out of task bars, pagers and window lists.
    bool skipTaskbar = false;
};

// Writes the hints onto the window's native window. Call it while the window is not yet shown
// (from its show event): window managers read them when they take the window on, and Qt keeps
// states it finds there when it maps the window.
void applyWindowHints(QWidget* window, const WindowHints& hints);

// Has the window system fill what it uncovers of the window (while the window grows, before
// the program has painted it) with this colour rather than its own default.
void setUncoveredColour(QWidget* window, const QColor& colour);

} // namespace kestova
