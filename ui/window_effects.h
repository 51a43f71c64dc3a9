#pragma once

#include <QRectF>

class QWidget;

#include <cstdint>
#include <vector>

class QWidget;

namespace kestova {

// Moves the window, without resizing it, to the middle of the screen (which may give a negative
// left or top for a window larger than the screen).
// A window with a frame is centred with its frame once the window manager has framed it.
void CenterForm(QWidget* window);

// Centres a window that has just been shown once more, frame and all, as soon as the window
// manager has framed it.
void CenterFormWhenFramed(QWidget* window);

// Puts the window into the always-on-top layer, or back into the ordinary one, without moving
// or resizing it.
void MakeTopmost(QWidget* window);
void MakeNotTopmost(QWidget* window);

// Shows the window and paints it as soon as the window system has put it on the screen, so
// that it is seen painted before whatever the caller does next.
void ShowPainted(QWidget* window);

// The two panels of the player window that its animations slide like shutters.
struct ShutterPanels {
    QWidget* top = nullptr;
    QWidget* bottom = nullptr;
};

// The player window's open (mode 0) and close (mode 1) animations; any other mode does nothing.
// Without both shutters it fails before it changes anything.
void AnimatePlayerWindow(QWidget* window, const ShutterPanels& shutters, std::int16_t mode);

// The values a single-precision loop takes from 0 up to `limit`, the limit included, adding
// `step` each time; none when the step is not positive.
std::vector<float> animationLoop(double limit, double step);

// Where the animations put a window of left L, top T, width W and height H (twips) at the loop
// value `e` (growing) or `w` (shrinking).
QRectF growFrame(double left, double top, double width, double height, double e);
QRectF shrinkFrame(double left, double top, double width, double height, double w);

} // namespace kestova
