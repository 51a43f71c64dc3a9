/*
 * Carries out the player's commands: starting, pausing, resizing and closing. BindPlayerWindow
 * routes the window's buttons to DoPlayerCommand, which leads to PlayFrom, PausePlayback or the
 * size menu. PlayFrom ends in MonitorPlayback, whose first call stays in its loop; later commands
 * arrive through the events that loop processes, and their own calls to it return at once.
 * Resizing and the About window both pause first and then play on from the position read at that
 * moment.
 */
#include "playback/commands.h"

#include "core/player_view.h"
#include "core/run.h"
#include "core/texts.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/nsoplay.h"
#include "platform/twips.h"
#include "playback/monitor.h"
#include "ui/frm_about.h"
#include "ui/frm_audio_stream.h"
#include "ui/frm_event_loop.h"
#include "ui/frm_res.h"
#include "ui/frm_zorvel.h"
#include "ui/window_effects.h"

#include <QAction>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kestova {

// 2.5 gives 2, 3.5 gives 4, and 40000 gives 32767. The clamp must precede the cast, which is
// undefined for values out of range; NaN would pass through the clamp, so it is refused first.
std::int16_t WholeSeconds(double position)
{
    if (std::isnan(position))
        throw std::domain_error("the position is not a number");
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return static_cast<std::int16_t>(std::nearbyint(std::clamp(position, -32768.0, 32767.0)));
}

namespace {

// Throws when the position is not finite. As callers evaluate it as an argument of PlayFrom, none
// of PlayFrom's steps has run by then.
std::int16_t currentSeconds(Run& run)
{
    return WholeSeconds(Finite(run.oNSP().position()));
}

// Keeps window events flowing for a quarter of a second, without spinning the processor.
void processEventsForQuarterSecond()
{
    QElapsedTimer elapsed;
    elapsed.start();
    const EventWaitBound bound(10);
    while (elapsed.elapsed() < 250)
        waitEvents();
}

// The chosen action is matched against the menu's items to find its index; the search ends at the
// first index without an item. A menu closed without a choice gives null and changes nothing.
void popUpSizeMenu(Run& run)
{
    FrmRes& res = frmRes(run.windows());
    QAction* chosen = run.dialogs().popupMenu(res.mnuRoot(), playerWindow(run).sizeMenuPlace());
    for (int i = 0; chosen && res.mnuSize(i); ++i) {
        if (res.mnuSize(i) == chosen) {
            SizeMenuClick(run, i);
            return;
        }
    }
}

void togglePlayback(Run& run)
{
    switch (run.oNSP().playState()) {
    case PlayState::Stopped:
        PlayFrom(run, 0);
        return;
    case PlayState::Playing:
        PausePlayback(run);
        return;
    // Paused, and any other state, plays on from the current whole second.
    default:
        PlayFrom(run, currentSeconds(run));
        return;
    }
}

} // namespace

// Each step is guarded on its own, so that one failure, such as an unreadable length, does not
// keep the clip from playing.
void PlayFrom(Run& run, std::int16_t seconds, bool takeFocus)
{
    // The slider counts tenths of a second: a length of 12.34 seconds gives a range of 123.
    skipFailure([&] { run.playerView().setSliderRange(SliderUnits(Finite(run.oNSP().length()))); });
    if (takeFocus)
        skipFailure([&] { run.playerView().takeKeyboardFocus(); });
    skipFailure([&] { run.playerView().showPlaying(true); });
    // Only a start from the beginning stops the clip first; playing on at 12 just sets the
    // position and plays.
    if (seconds == 0)
        skipFailure([&] { run.oNSP().stop(); });
    skipFailure([&] { run.oNSP().setPosition(seconds); });
    skipFailure([&] { run.oNSP().play(); });
    skipFailure([] { doEvents(); });
    // Without a picture the audio window is shown instead, and its timer runs while the clip
    // plays.
    if (!run.media.gHasVideo) {
        skipFailure([&] { frmAudioStream(run.windows()).show(); });
        skipFailure([&] { frmAudioStream(run.windows()).setTimer1Enabled(true); });
    }
    if (takeFocus) {
        skipFailure([] { processEventsForQuarterSecond(); });
        // Taken again because the events processed in between may have moved the focus.
        skipFailure([&] { run.playerView().takeKeyboardFocus(); });
    }
    // Must stay last: the first call does not come back, so a step placed after it would not run
    // then.
    skipFailure([&] { MonitorPlayback(run); });
}

void PausePlayback(Run& run)
{
    // The control pauses first: if that throws, the button and the timer keep showing a playing
    // clip.
    run.oNSP().pause();
    run.playerView().showPlaying(false);
    if (!run.media.gHasVideo)
        frmAudioStream(run.windows()).setTimer1Enabled(false);
}

// The handlers keep a reference to `run`, which must therefore outlive their use by the window.
void BindPlayerWindow(Run& run)
{
    FrmZorvel& window = frmZorvel(run.windows());
    // The commands handle none of their own failures; a failing read or pause is reported here
    // and playback carries on.
    window.setCommandHandler([&run](PlayerCommand command) {
        try {
            DoPlayerCommand(run, buttonIndex(command));
        } catch (const std::exception& failure) {
            // Guarded as well, so that a failure while reporting does not escape into the window's
            // event handling.
            skipFailure([&] {
                run.errors().show(
                    ApplicationErrorMessage(describe(failure)), MB_QUESTION, ProgramTitle());
            });
        }
    });
    QObject::connect(&window, &FrmZorvel::closeRequested, &window, [&run] { run.shutDown(); });
    run.gPlayerWindow = &window;
}

FrmZorvel& playerWindow(Run& run)
{
    // The cast gives null both for an unbound window and for one of another type, so one check
    // covers both.
    auto* window = dynamic_cast<FrmZorvel*>(run.gPlayerWindow);
    if (!window)
        throw std::logic_error("the player window is not bound");
    return *window;
}

void PreparePlayerWindow(Run& run)
{
    PreparePlayerWindow(playerWindow(run), run.media.gHasVideo);
}

void unloadPlayerWindow(Run& run)
{
    FrmZorvel* window = run.windows().find<FrmZorvel>();
    if (!window)
        return;
    // The animation needs the window alive, so it runs before the window is let go.
    window->unloadAnimated();
    // Cleared before the unload, so that the run keeps no pointer to a window that is gone; a
    // binding to another window is left alone.
    if (run.gPlayerWindow == window)
        run.gPlayerWindow = nullptr;
    run.windows().unload<FrmZorvel>();
}

void DoPlayerCommand(Run& run, std::int16_t buttonIndex)
{
    // The released button's index is itself the command's value; a number that matches no case
    // falls to the default.
    switch (static_cast<PlayerCommand>(buttonIndex)) {
    case PlayerCommand::PlayFromStart:
        PlayFrom(run, 0);
        return;
    case PlayerCommand::PlayOn:
        PlayFrom(run, currentSeconds(run));
        return;
    case PlayerCommand::Pause:
        PausePlayback(run);
        return;
    case PlayerCommand::SizeMenu:
        popUpSizeMenu(run);
        return;
    case PlayerCommand::Quit:
        run.shutDown();
    case PlayerCommand::PlayPause:
        togglePlayback(run);
        return;
    case PlayerCommand::About:
        // The About window opens beside the running playback, which pauses only for a moment.
        skipFailure([&] { PausePlayback(run); });
        skipFailure([&] { frmAbout(run.windows()).show(); });
        skipFailure([&] { PlayFrom(run, currentSeconds(run)); });
        return;
    default:
        return;
    }
}

// A code outside 1 to 3 changes no size but still pauses and plays on.
void SetDisplaySize(Run& run, std::int16_t sizeCode)
{
    skipFailure([&] { PausePlayback(run); });
    if (sizeCode >= 1 && sizeCode <= 3) {
        // The size codes of the menu (half, double, own) as the control's display sizes.
        constexpr DisplaySize displaySize[]
            = { DisplaySize::Own, DisplaySize::Half, DisplaySize::Double, DisplaySize::Own };
        // The new size is set before height and width are read back, and the form is centred only
        // once it has both.
        skipFailure([&] { run.oNSP().setDisplaySize(displaySize[sizeCode]); });
        skipFailure(
            [&] { setTwHeight(&frmEventLoop(run.windows(), run.oNSP()), run.oNSP().height()); });
        skipFailure(
            [&] { setTwWidth(&frmEventLoop(run.windows(), run.oNSP()), run.oNSP().width()); });
        skipFailure([&] { CenterForm(&frmEventLoop(run.windows(), run.oNSP())); });
    }
    skipFailure([&] { PlayFrom(run, currentSeconds(run)); });
    skipFailure([&] { run.playerView().keepOnTop(); });
}

void SizeMenuClick(Run& run, int index)
{
    // mnuSize(1) "&Original Size", (2) "&Double Size", (3) "&Half Size"; (0) is never offered.
    constexpr std::int16_t sizeCode[] = { 0, 3, 2, 1 };
    // The menu's order differs from the size codes: index 3, half size, becomes code 1, which
    // SetDisplaySize turns into DisplaySize::Half.
    if (index >= 1 && index <= 3)
        SetDisplaySize(run, sizeCode[index]);
}

} // namespace kestova
