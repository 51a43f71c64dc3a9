#pragma once

#include "platform/nsoplay.h"

#include <QString>

namespace kestova {

class Run;

// A reading of the control that is not a finite number counts as a failed read, like a member
// that fails: it throws.
double Finite(double reading);

// Seconds in the position slider's units, tenths of a second, rounded halves to even.
int SliderUnits(double seconds);

// The running time of a position, "mm:ss"; an hour or more shows all its minutes.
QString RunningTime(double position);

// The values the monitor loop keeps from one pass to the next; 0 when it is entered.
struct MonitorValues {
    double position = 0;
    PlayState state = PlayState::Stopped;
    double lastShownPosition = 0;
    // The running time last written and the whole seconds it was made from: the text is made
    // anew only when they change.
    QString runningTime;
    long long runningTimeSeconds = -1;
};

// One pass of the monitor loop without its event processing: polls the control and brings the
// status word, the running time, the slider and the loudspeaker timer up to date. Every failing
// step is skipped; a failed read keeps the value of the last pass.
void MonitorPass(Run& run, MonitorValues& values);

// The first call runs the monitor loop, which is from then on the program's event pump, and
// never returns; every later call returns at once.
void MonitorPlayback(Run& run);

} // namespace kestova
