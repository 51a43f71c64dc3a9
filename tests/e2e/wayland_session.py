#!/usr/bin/python3
"""On a Wayland session with an X server at hand (XWayland in a headless Weston), the program
runs on X11, so that it places its own windows: its windows are X11 windows on XWayland's
display, the player window asks for its place at the lower right, and a clip plays. A platform
the user names in QT_QPA_PLATFORM is kept."""
import os
import re
import subprocess
import sys

from gi.repository import GLib

from harness import Scenario, ScenarioFailed, check, make_clip, wait_for

MPRIS = "org.mpris.MediaPlayer2.kestova"


def playback_status():
    result = subprocess.run(
        ["gdbus", "call", "--session", "--dest", MPRIS, "--object-path", "/org/mpris/MediaPlayer2",
         "--method", "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player",
         "PlaybackStatus"], capture_output=True, text=True, timeout=10)
    if result.returncode != 0:
        return None
    return GLib.Variant.parse(None, result.stdout.strip(), None, None).unpack()[0]


def x_windows():
    """The program's X11 windows: (id, user specified x, y, width, height) of each mapped one."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname",
                            "kestova-mail-player"], capture_output=True, text=True)
    windows = []
    for window in found.stdout.split():
        hints = subprocess.run(["xprop", "-id", window, "WM_NORMAL_HINTS"],
                               capture_output=True, text=True).stdout
        place = re.search(r"user specified location: (-?\d+), (-?\d+)", hints)
        size = re.search(r"user specified size: (\d+) by (\d+)", hints)
        if place and size:
            windows.append((window, *map(int, place.groups()), *map(int, size.groups())))
    return windows


def screen_size():
    info = subprocess.run(["xdpyinfo"], capture_output=True, text=True, check=True).stdout
    return tuple(map(int, re.search(r"dimensions:\s+(\d+)x(\d+) pixels", info).groups()))


def start(scenario, clip, **overrides):
    env = scenario.env()
    env.pop("QT_QPA_PLATFORM")
    env.update(overrides)
    log = open(scenario.output / "program.log", "ab")
    process = subprocess.Popen([str(scenario.program / "kestova-mail-player"), str(clip)],
                               env=env, stdout=log, stderr=subprocess.STDOUT)
    scenario.processes.append(process)
    return process


def runs_on_x11(scenario):
    check(os.environ.get("WAYLAND_DISPLAY") and os.environ.get("DISPLAY"), "no Wayland session")
    clip = make_clip(scenario.root / "clip.asf", seconds=20)
    start(scenario, clip)
    wait_for("the clip to play", lambda: playback_status() == "Playing", timeout=60)
    # The player window: 1365 x 2925 twips, asked for at the lower right of the screen.
    player = wait_for("the player window on X11",
                      lambda: [w for w in x_windows() if (w[3], w[4]) == (91, 195)], timeout=30)
    width, height = screen_size()
    _, left, top, _, _ = player[0]
    check(left > width // 2 and top > height // 2, f"the player window asks for {left}, {top}")
    check(left + 91 < width and top + 195 < height, f"the player window asks for {left}, {top}")


def user_choice_kept(scenario):
    clip = make_clip(scenario.root / "clip.asf", seconds=20)
    start(scenario, clip, QT_QPA_PLATFORM="offscreen")
    wait_for("the clip to play", lambda: playback_status() == "Playing", timeout=60)
    check(not x_windows(), "the program ran on X11 though the user chose another platform")


def main():
    results = []
    for name, body in (("runs-on-x11", runs_on_x11), ("user-choice-kept", user_choice_kept)):
        scenario = Scenario(f"wayland-{name}")
        try:
            body(scenario)
            print(f"PASS {name}")
            results.append(True)
        except ScenarioFailed as failure:
            print(f"FAIL {name}: {failure}", file=sys.stderr)
            for log in sorted(scenario.output.glob("*.log")):
                print(f"--- {log.name}\n{log.read_text(errors='replace')[-3000:]}", file=sys.stderr)
            results.append(False)
        finally:
            scenario.close()
    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    sys.exit(0 if all(results) else 1)


if __name__ == "__main__":
    main()
