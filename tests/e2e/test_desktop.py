#!/usr/bin/python3
"""The player on a Linux desktop, through the real program: its keys, what assistive tools see
of it, the screen saver kept off while a clip with a picture plays (a fake screen saver on the
scenario's session bus), the media controls over MPRIS (gdbus, playerctl), and its command line."""
import subprocess
import time

import pyatspi
from gi.repository import GLib

from harness import PYTHON, SOURCE_DIR, check, make_clip, pack, run_scenarios, wait_for

MPRIS = "org.mpris.MediaPlayer2.kestova"
PLAYER = "org.mpris.MediaPlayer2.Player"


def gdbus(*args):
    result = subprocess.run(["gdbus", "call", "--session", "--dest", MPRIS, "--object-path",
                             "/org/mpris/MediaPlayer2", *args],
                            capture_output=True, text=True, timeout=10)
    check(result.returncode == 0, f"gdbus {args}: {result.stderr.strip()}")
    return GLib.Variant.parse(None, result.stdout.strip(), None, None).unpack()


def mpris_property(interface, name):
    return gdbus("--method", "org.freedesktop.DBus.Properties.Get", interface, name)[0]


def mpris_call(method):
    gdbus("--method", f"{PLAYER}.{method}")


def playerctl(*args):
    """A command of playerctl, a real MPRIS client, to the player; gives its output."""
    result = subprocess.run(["playerctl", "--player=kestova", *args], capture_output=True,
                            text=True, timeout=10)
    check(result.returncode == 0, f"playerctl {args}: {result.stderr.strip()}")
    return result.stdout.strip()


def status_is(player, status, word):
    wait_for(f"status {status}", lambda: mpris_property(PLAYER, "PlaybackStatus") == status)
    player.wait_text("lblMsg", lambda t: t == word)


def playing(scenario, clip):
    player = scenario.start(clip)
    player.wait_text("lblMsg", lambda t: t == "Playing")
    return player


def quit_by_key(player):
    player.key("Escape")
    check(player.wait_exit(30) == 0, "Esc did not end the program")


def keyboard(scenario):
    clip = make_clip(scenario.root / "clip.asf", seconds=20)
    player = playing(scenario, clip)
    player.wait_text("lblTime", lambda t: t >= "00:02")
    player.key("space")
    player.wait_text("lblMsg", lambda t: t == "Paused")
    check(player.exists("gp(1)") and not player.exists("gp(2)"), "Space did not show Play")
    player.key("space")
    player.wait_text("lblMsg", lambda t: t == "Playing")
    player.key("Home")
    player.wait_text("lblTime", lambda t: t < "00:02")
    player.key("F1")
    player.find("frmAbout")
    check(player.running(), "F1 ended the program")
    player.press("cmdOK")
    wait_for("the About window to close", lambda: not player.exists("frmAbout"))
    # Back to the player window: a click on its logo gives it the focus and does nothing else.
    player.click("Image1")
    time.sleep(0.3)
    quit_by_key(player)


def assistive_tools(scenario):
    clip = make_clip(scenario.root / "voice.asf", video=False)
    player = playing(scenario, clip)
    names = ["Play from start", "Play", "Pause", "Picture size", "Quit", "About"]
    for index, name in enumerate(names):
        nodes = player.find_all(f"gp({index})")
        check(len(nodes) == 1, f"gp({index}) found {len(nodes)} times")
        node = nodes[0]
        check(node.getRoleName() == "push button", f"gp({index}) is a {node.getRoleName()}")
        check(node.name == name, f"gp({index}) is named {node.name!r}")
        enabled = node.getState().contains(pyatspi.STATE_ENABLED)
        check(enabled == (index != 3), f"gp({index}) enabled: {enabled}")
    window = player.find("frmZorvel")
    check(window.name == "Kestova Mail Player", f"the player window is named {window.name!r}")
    check(player.find("frmEventLoop", showing=False).name == "Kestova Mail video",
          "the video window has no name")
    slider = player.find("hs").queryValue()
    check(slider.maximumValue >= 50, f"the slider's range ends at {slider.maximumValue}")
    player.press("gp(2)")
    player.wait_text("lblMsg", lambda t: t == "Paused")
    player.press("gp(1)")
    player.wait_text("lblMsg", lambda t: t == "Playing")
    player.wait_text("lblTime", lambda t: t >= "00:01")
    wait_for("the slider to move", lambda: player.find("hs").queryValue().currentValue > 0)
    player.press("gp(4)")
    check(player.wait_exit(30) == 0, "Quit through its accessible action did not end the program")


class FakeScreenSaver:
    def __init__(self, scenario):
        self.log = scenario.output / "screensaver.log"
        self.log.write_text("")
        self.process = subprocess.Popen(
            [PYTHON, str(SOURCE_DIR / "tests/support/fake_screensaver.py"), str(self.log)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        scenario.processes.append(self.process)
        check(self.process.stdout.readline().strip() == "ready", "the fake screen saver did not start")

    def calls(self):
        return [line.split()[:2] for line in self.log.read_text().splitlines()]

    def held(self):
        """The cookies handed out and not given back."""
        held = set()
        for call in self.calls():
            if call[0] == "inhibit":
                held.add(call[1])
            elif call[0] == "uninhibit":
                held.discard(call[1])
        return held

    def stop(self):
        self.process.stdin.close()
        self.process.wait(10)


def screen_saver(scenario):
    saver = FakeScreenSaver(scenario)
    clip = make_clip(scenario.root / "clip.asf", seconds=4)
    player = playing(scenario, clip)
    wait_for("an inhibition", lambda: len(saver.held()) == 1)
    player.key("space")
    player.wait_text("lblMsg", lambda t: t == "Paused")
    wait_for("the inhibition let go on pause", lambda: not saver.held())
    player.key("space")
    player.wait_text("lblMsg", lambda t: t == "Playing")
    wait_for("a new inhibition", lambda: len(saver.held()) == 1)
    player.wait_text("lblMsg", lambda t: t == "Stopped", timeout=20)
    wait_for("the inhibition let go at the end", lambda: not saver.held())
    player.press("gp(0)")
    player.wait_text("lblMsg", lambda t: t == "Playing")
    wait_for("an inhibition on play from the start", lambda: len(saver.held()) == 1)
    player.press("gp(4)")
    check(player.wait_exit(30) == 0, "the program did not end cleanly")
    calls = saver.calls()
    check(not saver.held() and not any(c[0] == "vanished" for c in calls),
          f"an inhibition was not let go at exit: {calls}")
    check(sum(c[0] == "inhibit" for c in calls) == 3, f"screen saver calls: {calls}")

    # A clip without a picture leaves the screen saver alone.
    voice = make_clip(scenario.root / "voice.asf", video=False)
    player = playing(scenario, voice)
    player.wait_text("lblTime", lambda t: t >= "00:01")
    check(saver.calls() == calls, "a clip without a picture inhibited the screen saver")
    player.press("gp(4)")
    player.wait_exit(30)
    saver.stop()


def media_controls(scenario):
    clip = make_clip(scenario.root / "greeting.asf", seconds=30)
    player = playing(scenario, clip)
    root = "org.mpris.MediaPlayer2"
    check(mpris_property(root, "Identity") == "Kestova Mail Player", "Identity")
    check(mpris_property(root, "DesktopEntry") == "com.halcyra.KestovaMailPlayer", "DesktopEntry")
    check(mpris_property(root, "CanQuit") is False, "CanQuit")
    metadata = mpris_property(PLAYER, "Metadata")
    check(metadata.get("xesam:title") == "greeting.asf", f"metadata {metadata}")
    for name, value in (("CanPlay", True), ("CanPause", True), ("CanSeek", False),
                        ("CanGoNext", False), ("CanGoPrevious", False)):
        check(mpris_property(PLAYER, name) is value, f"{name} is not {value}")
    status_is(player, "Playing", "Playing")
    mpris_call("Pause")
    status_is(player, "Paused", "Paused")
    check(player.exists("gp(1)") and not player.exists("gp(2)"), "Pause did not show Play")
    mpris_call("PlayPause")
    status_is(player, "Playing", "Playing")
    mpris_call("Stop")
    status_is(player, "Stopped", "Stopped")
    player.wait_text("lblTime", lambda t: t == "00:00")
    mpris_call("Play")
    status_is(player, "Playing", "Playing")
    gdbus("--method", "org.mpris.MediaPlayer2.Quit")
    time.sleep(0.5)
    check(player.running(), "Quit over MPRIS ended the program")
    player.press("gp(4)")
    check(player.wait_exit(30) == 0, "the program did not end cleanly")


def stopped_at_its_start(player):
    """The clip has come to its end: the status word, the running time, the slider and MPRIS all
    say it stands stopped at its start, and the pause button still shows."""
    player.wait_text("lblMsg", lambda t: t == "Stopped", timeout=30)
    player.wait_text("lblTime", lambda t: t == "00:00")
    wait_for("the slider at its start", lambda: player.find("hs").queryValue().currentValue == 0)
    wait_for("MPRIS to say Stopped", lambda: playerctl("status") == "Stopped")
    check(player.exists("gp(2)") and not player.exists("gp(1)"), "the pause button went at the end")


def replay_in_one_press(scenario):
    """A clip stopped at its end plays again from its start at one press: of Space, of
    `playerctl play-pause`, of `playerctl play`; the pause button itself still pauses."""
    player = playing(scenario, make_clip(scenario.root / "short.asf", seconds=3))
    for press in (lambda: player.key("space"), lambda: playerctl("play-pause"),
                  lambda: playerctl("play")):
        stopped_at_its_start(player)
        press()
        player.wait_text("lblMsg", lambda t: t == "Playing", timeout=10)
        wait_for("MPRIS to say Playing", lambda: playerctl("status") == "Playing")
        player.wait_text("lblTime", lambda t: t >= "00:01")
    stopped_at_its_start(player)
    player.click("gp(2)")
    player.wait_text("lblMsg", lambda t: t == "Paused")
    wait_for("MPRIS to say Paused", lambda: playerctl("status") == "Paused")
    playerctl("play-pause")
    player.wait_text("lblMsg", lambda t: t == "Playing")
    playerctl("play-pause")
    player.wait_text("lblMsg", lambda t: t == "Paused")
    quit_by_key(player)


def message_title(scenario):
    clip = make_clip(scenario.root / "clip.asf", seconds=10)
    office = scenario.post_office(clips=[clip])
    message = pack(scenario.root / "hello.ktw", "WHO=alice", "SEQ=7",
                   f"ASR={office.url('clip.asf')}", "DAYSTOKEEP=14", *office.access_records())
    playing(scenario, message)
    metadata = mpris_property(PLAYER, "Metadata")
    check(metadata.get("xesam:title") == "Kestova Mail from alice", f"metadata {metadata}")


def grey_pixels(image, x, y, width, height):
    """A region of a screenshot as rows of grey values."""
    raw = subprocess.run(["convert", str(image), "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-colorspace", "Gray", "-depth", "8", "gray:-"],
                         capture_output=True, check=True).stdout
    return [raw[row * width:(row + 1) * width] for row in range(height)]


def sharpness(rows):
    """The mean square step between neighbouring grey values: low where edges are blurred."""
    steps = [(a[i + 1] - a[i]) ** 2 + (b[i] - a[i]) ** 2
             for a, b in zip(rows, rows[1:]) for i in range(len(a) - 1)]
    return sum(steps) / len(steps)


def button_on_screen(scenario, clip, label, scale):
    """The play-from-start button's picture as shown at a scale, and the program ended."""
    player = scenario.start_args(str(clip), QT_SCALE_FACTOR=str(scale))
    player.wait_text("lblMsg", lambda t: t == "Playing")
    x, y, width, height = player.extents("gp(0)")
    shot = scenario.screenshot(label)
    # Component extents are in logical pixels where they do not match the picture's 30 x 23.
    factor = scale if (width, height) == (30, 23) else 1
    rows = grey_pixels(shot, x * factor, y * factor, width * factor, height * factor)
    player.key("Escape")
    player.wait_exit(30)
    return rows


def sharp_at_twice_the_scale(scenario):
    clip = make_clip(scenario.root / "clip.asf", seconds=30)
    single = button_on_screen(scenario, clip, "scale-1", 1)
    double = button_on_screen(scenario, clip, "scale-2", 2)
    check((len(double[0]), len(double)) == (60, 46), f"the button at scale 2 is {len(double[0])} x {len(double)}")
    enlarged = [bytes(v for v in row for _ in (0, 1)) for row in single for _ in (0, 1)]
    check(sharpness(double) >= 0.8 * sharpness(enlarged),
          f"blurred at scale 2: {sharpness(double):.0f} against {sharpness(enlarged):.0f}")
    differing = sum(a != b for r, s in zip(double, enlarged) for a, b in zip(r, s))
    check(differing > 60 * 46 // 20, "the picture at scale 2 is its 1x picture enlarged")


def command_line(scenario):
    program = str(scenario.program / "kestova-mail-player")
    env = {k: v for k, v in scenario.env().items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
    # The program names itself by its command, not by the path it was started by.
    for option, expected in (("--help", "Usage: kestova-mail-player [options] [--] [file]\n"),
                             ("-h", "Usage: kestova-mail-player "),
                             ("--version", "kestova-mail-player 0.")):
        result = subprocess.run([program, option], env=env, capture_output=True, text=True,
                                timeout=30)
        check(result.returncode == 0 and result.stdout.startswith(expected) and not result.stderr,
              f"{option}: {result.returncode} {result.stdout!r} {result.stderr!r}")
    result = subprocess.run([program, "--frobnicate"], env=env, capture_output=True, text=True,
                            timeout=30)
    check(result.returncode == 2 and "frobnicate" in result.stderr and not result.stdout,
          f"an unknown option: {result.returncode} {result.stderr!r}")
    # A file whose name begins with a dash plays after "--".
    clip = make_clip(scenario.root / "-dash.asf", seconds=5)
    player = scenario.start_args("--", str(clip))
    player.wait_text("lblMsg", lambda t: t == "Playing")
    quit_by_key(player)

    # A named file that is not there is said on standard error before the Open dialog asks.
    missing = scenario.root / "no such message.ktw"
    player = scenario.start(missing)
    player.find("cmdialog")
    log = scenario.output / f"program-{len(scenario.processes) - 1}.log"
    said = f"kestova-mail-player: {missing}: no such file\n"
    check(said in log.read_text(errors="replace"), f"standard error: {log.read_text()!r}")
    player.key("Escape")
    check(player.wait_exit() == 0, "cancelling the Open dialog did not end the program")


if __name__ == "__main__":
    run_scenarios(
        ("keyboard", keyboard),
        ("assistive-tools", assistive_tools),
        ("screen-saver", screen_saver),
        ("media-controls", media_controls),
        ("replay-in-one-press", replay_in_one_press),
        ("message-title", message_title),
        ("command-line", command_line),
        ("hidpi", sharp_at_twice_the_scale),
    )
