#include "playback/monitor.h"

#include "core/player_view.h"
#include "core/run.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/nsoplay.h"
#include "ui/frm_audio_stream.h"

#include <QBasicTimer>
#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace kestova {

double Finite(double reading)
{
    if (!std::isfinite(reading))
        throw std::domain_error("the control gave no number");
    return reading;
}

int SliderUnits(double seconds)
{
    if (std::isnan(seconds))
        throw std::domain_error("the seconds are not a number");
    return static_cast<int>(
        std::clamp(std::nearbyint(seconds * 10), double(INT_MIN), double(INT_MAX)));
}

namespace {

// The monitor loop's own tick.
constexpr int PassBoundMs = 250;

long long runningSeconds(double position)
{
    return static_cast<long long>(std::nearbyint(std::clamp(position, 0.0, 1e12)));
}

QString runningTimeText(long long t)
{
    return QStringLiteral("%1:%2")
        .arg(t / 60, 2, 10, QLatin1Char('0'))
        .arg(t % 60, 2, 10, QLatin1Char('0'));
}

void showStatusWord(Run& run, const QString& word)
{
    skipFailure([&] { run.playerView().setStatusWord(word); });
}

// The loudspeaker runs only while a clip without a picture plays.
void keepLoudspeaker(Run& run, bool running)
{
    if (!run.media.gHasVideo)
        skipFailure([&] { frmAudioStream(run.windows()).setTimer1Enabled(running); });
}

void showPlaying(Run& run, const MonitorValues& values)
{
    keepLoudspeaker(run, true);
    if (values.position != 0)
        showStatusWord(run, QCoreApplication::translate("kestova::Monitor", "Playing"));
    else
        showStatusWord(run,
            run.media.gIsStream ? QCoreApplication::translate("kestova::Monitor", "Buffering")
                                : QCoreApplication::translate("kestova::Monitor", "Loading"));
}

// A clip cut short may tell a longer length once it plays than it did when playback started:
// the slider's range grows with it, so the position never runs past its end.
void followLength(Run& run, double length)
{
    skipFailure([&] { run.playerView().growSliderRange(SliderUnits(length)); });
}

} // namespace

QString RunningTime(double position)
{
    return runningTimeText(runningSeconds(position));
}

namespace {

// The status word and the loudspeaker for the state read; at the end, or with no length to
// compare with, the clip is stopped and the status word stays until the control reports it.
void showState(Run& run, const MonitorValues& values)
{
    NSOPlay& control = run.oNSP();
    if (values.state == PlayState::Stopped) {
        showStatusWord(run, QCoreApplication::translate("kestova::Monitor", "Stopped"));
        keepLoudspeaker(run, false);
        return;
    }
    std::optional<double> length;
    skipFailure([&] { length = Finite(control.length()); });
    if (!length || values.position >= *length) {
        skipFailure([&] { control.stop(); });
        return;
    }
    followLength(run, *length);
    if (values.state == PlayState::Paused) {
        showStatusWord(run, QCoreApplication::translate("kestova::Monitor", "Paused"));
        keepLoudspeaker(run, false);
    } else {
        showPlaying(run, values);
    }
}

// The running time, and the slider, which follows only real playing, at most once per whole
// second of position.
void showPosition(Run& run, MonitorValues& values)
{
    const long long seconds = runningSeconds(values.position);
    // Written only when it changes: a label set again repaints.
    if (seconds != values.runningTimeSeconds) {
        values.runningTime = runningTimeText(seconds);
        values.runningTimeSeconds = seconds;
        skipFailure([&] { run.playerView().setRunningTime(values.runningTime); });
    }
    if (std::floor(values.position) != std::floor(values.lastShownPosition)
        && values.state == PlayState::Playing) {
        skipFailure([&] { run.playerView().setSliderPosition(SliderUnits(values.position)); });
        values.lastShownPosition = values.position;
    }
    // A stopped clip stands at its start: the slider says so with the running time.
    if (values.state == PlayState::Stopped && values.lastShownPosition != values.position) {
        skipFailure([&] { run.playerView().setSliderPosition(SliderUnits(values.position)); });
        values.lastShownPosition = values.position;
    }
}

} // namespace

void MonitorPass(Run& run, MonitorValues& values)
{
    NSOPlay& control = run.oNSP();
    skipFailure([&] { values.position = Finite(control.position()); });
    skipFailure([&] { values.state = control.playState(); });
    showState(run, values);
    showPosition(run, values);
}

namespace {

// The monitor loop's own quarter-second tick: a pass is due when it has come.
class PassTick final : public QObject {
public:
    PassTick() { m_timer.start(PassBoundMs, this); }
    bool due = true;

protected:
    void timerEvent(QTimerEvent*) override { due = true; }

private:
    QBasicTimer m_timer;
};

// What the engine tells between two ticks that a pass shows at once: a new play state (a
// command, the end of the clip) or a new length.
struct EngineReading {
    std::optional<PlayState> state;
    std::optional<double> length;
    bool operator==(const EngineReading&) const = default;
};

EngineReading readEngine(Run& run)
{
    EngineReading reading;
    NSOPlay& control = run.oNSP();
    skipFailure([&] { reading.state = control.playState(); });
    skipFailure([&] { reading.length = Finite(control.length()); });
    return reading;
}

} // namespace

void MonitorPlayback(Run& run)
{
    if (run.monitorRunning)
        return;
    run.monitorRunning = true;
    MonitorValues values;
    // A pass runs on the loop's own tick, four times a second, which keeps labels of whole
    // seconds and the end of the clip in time, or at once when the engine's state or length
    // changes. Every other waking (a frame shown, a reply of the window system, the
    // loudspeaker's timer) only processes its events: each pass costs the processor.
    PassTick tick;
    for (;;) {
        MonitorPass(run, values);
        tick.due = false;
        const EngineReading passed = readEngine(run);
        // Each round of event processing after a pass but the first waits for an event, so
        // the loop does not spin.
        skipFailure([] { waitEvents(); });
        skipFailure([] { doEvents(); });
        skipFailure([] { doEvents(); });
        while (!tick.due && readEngine(run) == passed)
            skipFailure([] { waitEvents(); });
    }
}

} // namespace kestova
