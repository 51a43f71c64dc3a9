#!/usr/bin/python3
"""Progress that tells the truth, against a Post Office held to a slow rate that counts what each
side has received: the download's bar on the banner (read over AT-SPI) and on the desktop's
launcher entry (the signals on the session bus), and `ktwtool post` on a terminal, each agree
with the server's count at several moments of the transfer."""
import os
import pty
import re
import select
import subprocess
import time

import pyatspi

from harness import KTWTOOL, accessible_nodes, check, make_clip, run_scenarios, save_as, wait_for
from test_message_road import choose, message_for, play_until_running, quit_to_dialog

# Bytes a second the Post Office sends and receives: a clip of about 2.2 MB takes 14 s or so.
RATE = 160_000
# What the client itself holds (curl's buffer of the file, its socket's share of the stream).
SLACK = 64 * 1024
LAUNCHER = "com.canonical.Unity.LauncherEntry"


def big_clip(scenario):
    return make_clip(scenario.root / "hello.asf", seconds=40)


def check_near(what, told, office, moment, lag, side, ahead=0.0):
    """What the client told agrees, within SLACK, with what the server had counted (`side` 0:
    received, 1: sent) at some instant of the `lag` seconds before the moment it was read: the
    count moves in bursts of the TCP window, and the client measured a moment earlier. A client
    that sends counts what it has read into its buffer, which reaches the server up to `ahead`
    seconds later on a busy machine."""
    counts = office.counts()
    window = [c[1 + side] for c in counts if moment - lag <= c[0] <= moment + ahead]
    window += [c[1 + side] for c in counts if c[0] < moment - lag][-1:]
    off = min((abs(told - counted) for counted in window), default=None)
    check(off is not None and off <= SLACK,
          f"{what}: told {told} bytes while the server counted {sorted(set(window))} "
          f"in the {lag} s before and the {ahead} s after")


def launcher_signals(text):
    """The launcher entry's Update signals in dbus-monitor's account: (time, progress, visible)."""
    signals = []
    for block in re.split(r"\n(?=signal )", text):
        head = re.match(r"signal time=([\d.]+) .*member=Update", block)
        if not head or LAUNCHER not in block:
            continue
        check('"application://com.halcyra.KestovaMailPlayer.desktop"' in block,
              f"the signal names another application: {block}")
        progress = re.search(r'"progress"\s+variant\s+double ([\d.e+-]+)', block)
        visible = re.search(r'"progress-visible"\s+variant\s+boolean (true|false)', block)
        check(progress and visible, f"a signal without progress: {block}")
        signals.append((float(head.group(1)), float(progress.group(1)), visible.group(1) == "true"))
    return signals


def find_bar(player):
    """The banner's bar, looked for in the status window only."""
    app = player.application()
    for index in range(app.childCount if app else 0):
        window = app.getChildAtIndex(index)
        if window is not None and window.description == "frmAudioStream":
            for node in accessible_nodes(window):
                if node.description == "prgTransfer":
                    return node
    return None


def download_progress(scenario):
    """While the clip downloads, the bar along the banner's lower edge gives the bytes that have
    arrived, the percent and the time left, as the server has sent them; the launcher entry shows
    the same progress, and hides it at the end."""
    clip = big_clip(scenario)
    size = clip.stat().st_size
    office = scenario.post_office(clips=[clip], rate=RATE)
    monitor_log = open(scenario.output / "launcher-signals.log", "w")
    monitor = subprocess.Popen(["dbus-monitor", "--session",
                                f"type='signal',interface='{LAUNCHER}'"], stdout=monitor_log)
    scenario.processes.append(monitor)
    player = scenario.start(message_for(scenario, office, "CANDOWNLOAD=True"))
    play_until_running(scenario, player)
    quit_to_dialog(scenario, player)
    choose(player, 2)
    target = save_as(scenario, player)
    # While the batch file runs the program answers assistive tools between its waits of a
    # tenth of a second: the bar is found through its window alone, then read directly.
    bar = wait_for("the bar", lambda: find_bar(player), timeout=30)
    wait_for("the bar to show", lambda: bar.getState().contains(pyatspi.STATE_SHOWING))
    window = bar.parent.parent.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    banner = (window.x, window.y, window.width, window.height)
    extents = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    left, top, width, height = extents.x, extents.y, extents.width, extents.height
    check(banner[0] <= left and left + width <= banner[0] + banner[2]
          and top + height == banner[1] + banner[3] - 1 and height <= 4,
          f"the bar {left, top, width, height} is not along the banner's lower edge {banner}")
    line = [n for n in accessible_nodes(bar.parent.parent) if n.description == "Label1"][0]
    check(line.name.strip(".") == "Downloading file", f"the banner reads {line.name!r}")
    samples = []
    while True:
        try:
            if not bar.getState().contains(pyatspi.STATE_SHOWING):
                if samples:
                    break
                continue
            # The name is asked of the program each time, not taken from the cache of events
            # that this script, without a main loop, would read late.
            bar.clear_cache()
            name, value = bar.name, bar.queryValue().currentValue
        except Exception:
            break
        moment = time.time()
        told = re.fullmatch(r"(\d+) of (\d+) bytes, (\d+) %(?:, (\d+) s left)?", name)
        check(told, f"the bar is named {name!r}")
        done, total, percent = (int(v) for v in told.groups()[:3])
        check(total == size, f"the bar tells a whole of {total} bytes, not {size}")
        # The value is read a moment after the name, and may have moved on.
        check(percent == done * 100 // total and 0 <= value - percent <= 3,
              f"{name!r} with the value {value}")
        if 0.05 < done / total < 0.95:
            samples.append((moment, done, told.group(4)))
            if len(samples) == 3:
                scenario.screenshot("banner-with-progress")
        time.sleep(0.4)
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check(target.read_bytes() == clip.read_bytes(), "the downloaded clip differs")
    check(len(samples) >= 4, f"only {len(samples)} readings of the bar during the download")
    # The sending side is counted at what has reached this side's socket; the bar is read a
    # moment after the program wrote it, at most a tenth of a second before.
    for moment, done, _ in samples:
        check_near(f"the bar at {moment:.2f}", done, office, moment, 0.4, 1)
    check(all(left is not None for _, _, left in samples[1:]), f"no time left told: {samples}")
    first_moment, first_done, first_left = samples[1]
    check(abs(int(first_left) - (size - first_done) / RATE) <= 3,
          f"{first_left} s left with {size - first_done} bytes to come at {RATE} bytes a second")

    monitor.terminate()
    monitor.wait(10)
    monitor_log.close()
    signals = launcher_signals((scenario.output / "launcher-signals.log").read_text())
    shown = [s for s in signals if s[2]]
    check(len(shown) >= 10, f"{len(shown)} launcher updates during the download")
    check(signals[-1][2] is False, "the launcher entry still shows the progress at the end")
    check(all(a[1] <= b[1] for a, b in zip(shown, shown[1:])), "the launcher's progress went back")
    # A signal is sent for each whole percent, when the program sees the part file grow.
    for moment, progress, _ in shown[len(shown) // 5::len(shown) // 5]:
        check_near(f"the launcher at {moment:.2f}", progress * size, office, moment, 0.2, 1)


def post_progress(scenario):
    """`ktwtool post` on a terminal rewrites one progress line; each one gives what the server
    has received, not what was handed to the socket."""
    clip = big_clip(scenario)
    size = clip.stat().st_size
    office = scenario.post_office(rate=RATE)
    main, terminal = pty.openpty()
    folder = f"{office.mailhost}/"
    process = subprocess.Popen(
        [KTWTOOL, "post", str(clip), "--to", f"ftp://{office.user}@127.0.0.1:{office.port}/{folder}",
         "--password-file", "-", "-o", str(scenario.root / "sent.ktw")],
        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=terminal)
    scenario.processes.append(process)
    os.close(terminal)
    process.stdin.write((office.password + "\n").encode())
    process.stdin.close()
    samples, pending, said = [], b"", b""
    deadline = time.monotonic() + 90
    while time.monotonic() < deadline:
        ready, _, _ = select.select([main], [], [], 1)
        if not ready:
            continue
        try:
            chunk = os.read(main, 4096)
        except OSError:
            break
        if not chunk:
            break
        moment = time.time()
        said += chunk
        pending += chunk
        # Each line comes whole in one write, after its carriage return.
        *lines, pending = re.split(rb"[\r\n]", pending)
        complete = re.fullmatch(rb"posting: .* KB/s", pending)
        for line in lines + ([pending] if complete else []):
            told = re.match(rb"posting: +(\d+)%  (\d+) of (\d+) bytes", line)
            if told:
                samples.append((moment, int(told.group(2)), int(told.group(1))))
        pending = b"" if complete else pending
    os.close(main)
    check(process.wait(30) == 0, f"post failed: {said.decode(errors='replace')!r}")
    check("\r" in said.decode(errors="replace"), "no progress line rewritten in place")
    middle = [s for s in samples if 0.05 < s[1] / size < 0.95]
    check(len(middle) >= 8, f"only {len(middle)} progress lines during the upload: {samples}")
    for moment, told, percent in middle:
        check_near(f"ktwtool at {percent}%", told, office, moment, 0.1, 0, ahead=0.2)
    stored = [f for f in (office.home / office.mailhost).glob("*.asf")]
    check(len(stored) == 1 and stored[0].read_bytes() == clip.read_bytes(),
          f"the clip was not stored whole: {stored}")


if __name__ == "__main__":
    run_scenarios(
        ("download-progress", download_progress),
        ("post-progress", post_progress),
    )
