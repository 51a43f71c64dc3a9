#!/usr/bin/python3
"""Every pixel of the program's skinned windows is painted by the program: after the player
window's opening, over many runs and under CPU load, no pixel of it shows the toolkit's default
window grey, nor does the splash or the status window; and on the dialogs whose face is that grey
(About, Upgrade, Transport Complete) no control is left blank."""
import os
import subprocess
import time

import pyatspi

from harness import accessible_nodes, check, make_clip, picture_varies, run_scenarios
from test_message_road import play_message
from test_windows_in_use import SCREEN, ScreenGrabber, player_window_rectangle

# The toolkit's default window colour, which no skinned face has.
DEFAULT_GREY = 0xEFEFEF
QUIET_RUNS, LOADED_RUNS = 14, 6
# The splash: 1215 twips square, centred; a margin round it, since centring rounds.
SPLASH = (SCREEN[0] // 2 - 44, SCREEN[1] // 2 - 44, 88, 88)


def grey_pixels(grabber, x, y, width, height):
    return sum(pixel & 0xFFFFFF == DEFAULT_GREY for row in grabber.grab(x, y, width, height)
               for pixel in row)


def open_and_count(scenario, grabber, clip):
    """Starts the program on the clip and counts the default-grey pixels of the splash while it
    stands and of the player window 1.5 s after it appeared; the program is ended then."""
    player = scenario.start(clip)
    window = player_window_rectangle()
    splash_grey, appeared = 0, None
    deadline = time.monotonic() + 60
    try:
        while time.monotonic() < deadline:
            if appeared is None:
                splash_grey = max(splash_grey, grey_pixels(grabber, *SPLASH))
                if any(pixel & 0xFFFFFF for row in grabber.grab(*window) for pixel in row):
                    appeared = time.monotonic()
            elif time.monotonic() > appeared + 1.5:
                return splash_grey, grey_pixels(grabber, *window)
            time.sleep(0.005)
        check(False, "the player window did not appear")
    finally:
        player.process.kill()
        player.process.wait()


def player_window_painted(scenario):
    """Runs of a short clip, quiet and with every core busy: no default grey in any."""
    clip = make_clip(scenario.root / "clip.asf", seconds=3)
    grabber = ScreenGrabber()
    failures, load = [], []
    try:
        for run in range(QUIET_RUNS + LOADED_RUNS):
            if run == QUIET_RUNS:
                load = [subprocess.Popen(["sh", "-c", "while :; do :; done"])
                        for _ in range(os.cpu_count() or 4)]
            splash, window = open_and_count(scenario, grabber, clip)
            if splash or window:
                scenario.screenshot(f"grey-run-{run}")
                failures.append(f"run {run}: splash {splash}, player window {window} px")
    finally:
        for process in load:
            process.kill()
            process.wait()
        grabber.close()
    check(not failures, "default grey painted: " + "; ".join(failures))


def status_window_painted(scenario):
    """The status window (the loudspeaker of a clip without picture) has no default grey."""
    player = scenario.start(make_clip(scenario.root / "voice.asf", seconds=5, video=False))
    player.wait_text("lblMsg", lambda t: t == "Playing")
    time.sleep(1.0)
    grabber = ScreenGrabber()
    try:
        grey = grey_pixels(grabber, *player.extents("frmAudioStream"))
    finally:
        grabber.close()
    check(grey == 0, f"the status window shows {grey} px of default grey")


# The controls that show a text or a picture of their own.
PAINTED_ROLES = {"label", "push button", "radio button", "check box", "icon", "image", "text"}


def check_controls_painted(scenario, player, window, label):
    """Each control of the window that shows text or a picture is not one flat colour."""
    shot = scenario.screenshot(label)
    blank = []
    for node in accessible_nodes(player.find(window)):
        try:
            role = node.getRoleName()
            showing = node.getState().contains(pyatspi.STATE_SHOWING)
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except Exception:
            continue
        if role not in PAINTED_ROLES or not showing or extents.width < 2 or extents.height < 2:
            continue
        if role in ("label", "push button", "radio button", "check box") and not node.name:
            continue
        if not picture_varies(shot, extents.x, extents.y, extents.width, extents.height):
            blank.append(f"{node.description or role} {node.name!r}")
    check(not blank, f"{window}: blank controls {blank}")


def dialogs_painted(scenario):
    """About, Upgrade and the Transport Complete dialog show every control painted."""
    _, _, _, player = play_message(scenario, "CANDOWNLOAD=True")
    check_controls_painted(scenario, player, "frmASFdelete", "transport-complete-controls")
    player.press("optSelect(1)")
    player.press("cmdOK")
    player.wait_exit(60)

    player = scenario.start(make_clip(scenario.root / "long.asf", seconds=30))
    player.wait_text("lblMsg", lambda t: t == "Playing")
    player.click("gp(5)")
    player.find("frmAbout")
    time.sleep(0.5)
    check_controls_painted(scenario, player, "frmAbout", "about-controls")
    player.key("Return")
    player.find("frmAboutKTW")
    time.sleep(0.5)
    check_controls_painted(scenario, player, "frmAboutKTW", "upgrade-controls")


if __name__ == "__main__":
    run_scenarios(
        ("player-window-painted", player_window_painted),
        ("status-window-painted", status_window_painted),
        ("dialogs-painted", dialogs_painted),
    )
