#!/usr/bin/python3
"""Benchmarks of the Kestova Mail Player against its floor, the mpv command line playing the same
clip with the same engine options and the same video and audio output (and, for the Post Office
transaction, the bare curl run of the same transfer).

    bench.py --program-dir DIR --bench-bin DIR [--pairs N] [--only NAME[,NAME...]]

Runs inside an X server with a window manager (bench/run.sh starts one with
tests/support/with-x11.sh). The clips are made first, then ours and mpv run once on a short one
to warm the page cache. The steady figures (cpu_steady and the scale_ ones) take ours and mpv
playing side by side, N runs; every other benchmark runs ours and the reference alternately,
A B A B ..., N measured pairs. Each prints every pair, the range of the pair-by-pair ratios, the
medians and its wall time. Only public means
measure: wait4() resource usage (the figures /usr/bin/time -v prints), /proc/PID/smaps_rollup and
/proc/PID/task/*/schedstat, and the monotonic clock.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse
from pathlib import Path

from first_pixel import FirstPixel

SOURCE_DIR = Path(__file__).resolve().parent.parent
PYTHON = "/usr/bin/python3"

# The engine options that the player control sets (media/nsoplay_mpv.cpp), as the mpv command
# line takes them: the reference plays with exactly the same engine settings. Only what the
# command line must do differently is left out: it plays at once, ends at the end of the clip and
# has no idle state.
ENGINE_OPTIONS = [
    "--config=no", "--load-scripts=no", "--ytdl=no", "--osc=no",
    "--load-stats-overlay=no", "--load-osd-console=no", "--load-auto-profiles=no",
    "--input-default-bindings=no", "--input-vo-keyboard=no", "--resume-playback=no",
    "--sub-auto=no", "--audio-file-auto=no", "--cover-art-auto=no", "--audio-display=no",
    "--access-references=no", "--load-unsafe-playlists=no", "--osd-level=0", "--hwdec=no",
    "--audio-fallback-to-null=yes", "--network-timeout=15", "--ao=pipewire,pulse,alsa,jack",
    "--demuxer-lavf-o=protocol_whitelist=none", "--input-cursor=no", "--cursor-autohide=no",
    "--stop-screensaver=no",
]
# On X11 the engine draws our picture with its own X11 video output, into the player's video
# window: the same output as the reference's. Both take the machine's default audio output,
# which falls back to the null output where there is no sound device.
VIDEO_OUTPUT = "--vo=x11"

# The player window's size in pixels, and the centres of its pause and Quit buttons in it.
PLAYER_WINDOW = (91, 195)
PAUSE_BUTTON = (45, 94)
QUIT_BUTTON = (45, 177)
# The Transport Complete dialog's size.
TRANSPORT_DIALOG = (397, 200)

# What mpv logs (module cplayer, level v) once its first frame has been put on the screen.
MPV_FIRST_FRAME = "first video frame after restart shown"


def log(text=""):
    print(text, flush=True)


def shell_words(argv, env=None):
    import shlex
    prefix = " ".join(f"{name}={shlex.quote(value)}" for name, value in (env or {}).items())
    return (prefix + " " if prefix else "") + " ".join(shlex.quote(str(a)) for a in argv)


def median(values):
    return statistics.median(values) if values else float("nan")


# --- Processes ---------------------------------------------------------------------------------

class Child:
    """A program under measurement. Its CPU time comes from /proc while it runs and from wait4()
    when it has ended; its peak resident size (ru_maxrss) from wait4()."""

    def __init__(self, argv, env=None, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL):
        self.argv = [str(a) for a in argv]
        self.started = time.monotonic()
        self.process = subprocess.Popen(self.argv, env=env, stdin=stdin,
                                        stdout=stdout, stderr=subprocess.DEVNULL)
        self.pid = self.process.pid
        self.usage = None
        self.ended = None

    def cpu(self):
        """CPU seconds of the process's running threads so far, to the nanosecond
        (/proc/PID/task/*/schedstat; /proc/PID/stat counts only in clock ticks)."""
        total = 0
        for task in Path(f"/proc/{self.pid}/task").iterdir():
            try:
                total += int((task / "schedstat").read_text().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass  # a thread that has just ended
        return total / 1e9

    def running(self):
        return self.usage is None and self._reap(os.WNOHANG)

    def _reap(self, flags):
        pid, status, usage = os.wait4(self.pid, flags)
        if pid == 0:
            return True
        self.usage, self.ended = usage, time.monotonic()
        self.process.returncode = os.waitstatus_to_exitcode(status)
        return False

    def wait(self, timeout):
        deadline = time.monotonic() + timeout
        while self.running():
            if time.monotonic() > deadline:
                self.kill()
                raise RuntimeError(f"{self.argv[0]} did not end within {timeout} s")
            time.sleep(0.01)
        return self

    def kill(self, sig=signal.SIGKILL):
        if self.usage is None:
            os.kill(self.pid, sig)
            self._reap(0)
        return self

    def private_mib(self):
        """The pages the process has written, which no other process can share: Private_Dirty of
        /proc/PID/smaps_rollup, in MiB (heap, stacks, the engine's buffers, the pages of libraries
        that loading changed). Private_Clean is left out: it counts the pages of libraries that no
        other process maps at that moment, so it moves with what else runs on the machine."""
        fields = dict(line.split(":", 1) for line in
                      Path(f"/proc/{self.pid}/smaps_rollup").read_text().splitlines()[1:])
        return int(fields["Private_Dirty"].split()[0]) / 1024

    def anonymous_private_mib(self):
        """The part of private_mib() in mappings of no file (heap, stacks, anonymous memory), from
        /proc/PID/smaps; the rest is written pages of the program's file and its libraries."""
        total, anonymous = 0, False
        for line in Path(f"/proc/{self.pid}/smaps").read_text().splitlines():
            words = line.split()
            if not words[0].endswith(":"):
                anonymous = len(words) < 6 or words[5].startswith("[")
            elif words[0] == "Private_Dirty:" and anonymous:
                total += int(words[1])
        return total / 1024

    @property
    def cpu_total(self):
        return self.usage.ru_utime + self.usage.ru_stime

    @property
    def peak_rss_mib(self):
        return self.usage.ru_maxrss / 1024


def cpu_over(child, seconds):
    """The share of one core that the process used over the next `seconds`."""
    first, start = child.cpu(), time.monotonic()
    time.sleep(seconds)
    last, end = child.cpu(), time.monotonic()
    return (last - first) / (end - start)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True).stdout


def player_window(pid, timeout=20):
    """The player window of our program: its one visible window of the player window's size."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for window in xdotool("search", "--onlyvisible", "--pid", pid).split():
            if window_size(window) == PLAYER_WINDOW:
                return window
        time.sleep(0.05)
    raise RuntimeError("the player window did not appear")


def click(window, point):
    xdotool("mousemove", "--window", window, point[0], point[1], "click", "1")


def wait_for_file(path, child, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if path.exists() and path.read_text().strip():
            return float(path.read_text())
        if not child.running():
            raise RuntimeError(f"{child.argv[0]} ended before its first frame")
        time.sleep(0.002)
    raise RuntimeError("no first frame")


def sleep_until(moment):
    time.sleep(max(0.0, moment - time.monotonic()))


# --- The two players ---------------------------------------------------------------------------

class Players:
    """Ours, from a copy of the program folder with a home of its own, and the reference."""

    def __init__(self, program_dir, work):
        self.work = work
        self.program = work / "program"
        shutil.copytree(program_dir, self.program, symlinks=True)
        self.home = work / "home"
        self.runtime = work / "runtime"
        for folder in (self.home, self.runtime):
            folder.mkdir(mode=0o700)
        self.trace = work / "first-frame"

    def ours_env(self, trace=False):
        """Only the first_frame benchmark asks for the trace: it keeps the engine's log verbose
        until a frame has shown, which costs the program something of its own."""
        env = {"HOME": str(self.home), "XDG_CONFIG_HOME": str(self.home / ".config"),
               "XDG_DATA_HOME": str(self.home / ".local/share"),
               "XDG_RUNTIME_DIR": str(self.runtime), "QT_QPA_PLATFORM": "xcb"}
        if trace:
            env["KESTOVA_TRACE_FIRST_FRAME"] = str(self.trace)
        return env

    def ours_argv(self, clip):
        return [self.program / "kestova-mail-player", clip]

    def start_ours(self, clip, trace=False):
        self.trace.unlink(missing_ok=True)
        return Child(self.ours_argv(clip), env=dict(os.environ, **self.ours_env(trace)))

    def unlock_keyring(self):
        """The desktop keyring, unlocked as a desktop session has it: Delete reads the stored
        settings from it, and a locked one would wait for its password."""
        env = dict(os.environ, HOME=str(self.home), XDG_DATA_HOME=str(self.home / ".local/share"))
        subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"],
                       input=b"bench", env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)

    @staticmethod
    def mpv_argv(clip, *extra, terminal=False):
        return ["mpv", *ENGINE_OPTIONS, "--terminal=yes" if terminal else "--terminal=no",
                VIDEO_OUTPUT, *extra, clip]

    def describe(self, clip, *mpv_extra, mpv_terminal=False, trace=False):
        log(f"  ours: {shell_words(self.ours_argv(clip), self.ours_env(trace))}")
        log(f"  mpv:  {shell_words(self.mpv_argv(clip, *mpv_extra, terminal=mpv_terminal))}")

    def first_frame(self, child):
        """Seconds from the start of our program to its first painted frame (with the trace)."""
        return wait_for_file(self.trace, child) - child.started

    @staticmethod
    def shown(child):
        """The moment the player window is on the screen: the first frame shows as it opens."""
        player_window(child.pid, timeout=30)
        return time.monotonic()

    def quit(self, child):
        click(player_window(child.pid), QUIT_BUTTON)
        return child.wait(30)

    def play_through(self, clip, seconds, midway=None):
        """Ours plays the clip to its end; Quit then ends it, as a user would. `midway`, when
        given, is called with the child once the player window shows."""
        child = self.start_ours(clip)
        playing_from = self.shown(child)
        if midway:
            midway(child)
        # The clip starts playing after the window's animation and a quarter second's focus
        # wait, and its end shows "Stopped".
        sleep_until(playing_from + seconds + 2.0)
        return self.quit(child)


# --- Benchmarks --------------------------------------------------------------------------------

class Result:
    def __init__(self, name, unit, ours, reference, ratios, target, verdict_value, ok,
                 target_text, reference_name="mpv", extra=""):
        self.name, self.unit, self.ours, self.reference = name, unit, ours, reference
        self.ratios, self.target, self.value, self.ok = ratios, target, verdict_value, ok
        self.target_text, self.reference_name, self.extra = target_text, reference_name, extra


def pairs(name, count, ours, reference):
    """Runs `count` pairs, ours first in each; gives both lists."""
    ours_values, reference_values = [], []
    started = time.monotonic()
    for index in range(1, count + 1):
        a, b = ours(), reference()
        log(f"  pair {index}: ours {format_values(a)}   reference {format_values(b)}"
            + (f"   ratio {ratio_text(a, b)}" if not isinstance(a, dict) else ""))
        ours_values.append(a)
        reference_values.append(b)
    if not isinstance(ours_values[0], dict):
        log(f"  {name}: pair range {pair_range(ours_values, reference_values)}")
    log(f"  {name}: {count} pairs in {time.monotonic() - started:.0f} s")
    return ours_values, reference_values


def range_text(ratios):
    """The lowest and highest of the pair-by-pair ratios."""
    return f"{min(ratios):.3f}-{max(ratios):.3f}" if ratios else "-"


def pair_range(ours_values, reference_values):
    """range_text of the pairs whose reference is not 0 (an idle mpv can take no CPU at all)."""
    return range_text([a / b for a, b in zip(ours_values, reference_values) if b])


def side_by_side(name, count, start_ours, start_reference, settle, window):
    """Steady figures: in each of `count` runs ours and the reference play at once, in the same X
    server, and the CPU of both is taken over the same `window` seconds from `settle` seconds
    after the start; what else the machine does then weighs on both alike."""
    ours_values, reference_values = [], []
    started = time.monotonic()
    for index in range(1, count + 1):
        ours, reference = start_ours(), start_reference()
        try:
            sleep_until(max(ours.started, reference.started) + settle)
            ours_first, reference_first = ours.cpu(), reference.cpu()
            time.sleep(window)
            a, b = ours.cpu() - ours_first, reference.cpu() - reference_first
        finally:
            ours.kill()
            reference.kill()
        log(f"  run {index}: ours {a:.4f}   reference {b:.4f}   ratio {ratio_text(a, b)}")
        ours_values.append(a)
        reference_values.append(b)
    log(f"  {name}: range {pair_range(ours_values, reference_values)}; "
        f"{count} runs side by side in {time.monotonic() - started:.0f} s")
    return ours_values, reference_values


def warm_up(players, clip):
    """Ours and mpv once on a short clip before the first benchmark, not measured: the libraries
    and fonts are in the page cache from then on, as the clips are since they were made."""
    log(f"\n== warm-up: ours until its window shows, and mpv, once on {clip.name}")
    child = players.start_ours(clip)
    players.shown(child)
    child.kill()
    Child(players.mpv_argv(clip)).wait(30)


def format_values(value):
    if isinstance(value, dict):
        return ", ".join(f"{k} {v:.3f}" for k, v in value.items())
    return f"{value:.4f}"


def ratio_text(a, b):
    return f"{a / b:.3f}" if b else "inf"


def ratio_list(ours, reference, key=None):
    pick = (lambda v: v[key]) if key else (lambda v: v)
    return [pick(a) / pick(b) for a, b in zip(ours, reference)]


def midway_samples(child, at=10.0):
    """The private memory at `at` seconds after the start."""
    sleep_until(child.started + at)
    return {"private": child.private_mib(), "anonymous": child.anonymous_private_mib()}


def cpu_ratio_benchmark(players, name, clip, seconds, count):
    """CPU seconds of the whole process over the whole clip and the peak resident size; in the
    same runs the private memory at 10 s."""
    log(f"\n== {name}: CPU of the whole process over a {seconds:g} s clip ({clip.name}); "
        "private memory at 10 s of the same runs")
    players.describe(clip)

    def ours():
        samples = {}
        child = players.play_through(clip, seconds, lambda c: samples.update(midway_samples(c)))
        return {"cpu": child.cpu_total, "rss": child.peak_rss_mib, **samples}

    def reference():
        child = Child(players.mpv_argv(clip))
        samples = midway_samples(child)
        child.wait(seconds + 30)
        return {"cpu": child.cpu_total, "rss": child.peak_rss_mib, **samples}

    ours_values, reference_values = pairs(name, count, ours, reference)
    for key in ("cpu", "rss", "private", "anonymous"):
        ratios = ratio_list(ours_values, reference_values, key)
        log(f"  {key} ratio pair by pair: " + " ".join(f"{r:.3f}" for r in ratios)
            + f" (range {range_text(ratios)})")
    return ours_values, reference_values


def cpu_result(name, ours_values, reference_values, target, key="cpu"):
    ratios = ratio_list(ours_values, reference_values, key)
    value = median(ratios)
    return Result(name, "CPU s", median([v[key] for v in ours_values]),
                  median([v[key] for v in reference_values]), ratios, target, value,
                  value <= target, f"<= {target:.2f}")


def memory_result(name, key, ours_values, reference_values, target):
    ratios = ratio_list(ours_values, reference_values, key)
    value = median(ratios)
    return Result(name, "MiB", median([v[key] for v in ours_values]),
                  median([v[key] for v in reference_values]), ratios, target, value,
                  value <= target, f"<= {target:.2f}")


def window_cpu_benchmark(players, name, clip, count, target, settle=3.0, window=5.0):
    """CPU over a window of steady playback, ours and mpv side by side; both end there, since
    nothing after it counts."""
    log(f"\n== {name}: CPU over {window:g} s of playback from {settle:g} s after the start "
        f"({clip.name}), ours and mpv side by side")
    players.describe(clip, "--geometry=0:0")
    # mpv's window stands at the screen's top left corner, away from our player window.
    ours_values, reference_values = side_by_side(
        name, count, lambda: players.start_ours(clip),
        lambda: Child(players.mpv_argv(clip, "--geometry=0:0")), settle, window)
    ratios = ratio_list(ours_values, reference_values)
    value = median(ratios)
    return Result(name, "CPU s", median(ours_values), median(reference_values), ratios, target,
                  value, value <= target, f"<= {target:.2f}")


def idle_benchmark(players, count, clip, short_clip, short_seconds, window=3.0, target=0.005):
    """The share of a core used while paused and after the end of a clip ("Stopped"); both end
    after the window, since nothing after it counts."""
    results = []
    log(f"\n== paused: CPU over {window:g} s with the clip paused ({clip.name})")
    players.describe(clip, "--pause")

    def ours_paused():
        child = players.start_ours(clip)
        players.shown(child)
        time.sleep(1.5)
        click(player_window(child.pid), PAUSE_BUTTON)
        time.sleep(1.0)
        share = cpu_over(child, window)
        child.kill()
        return share

    def mpv_paused():
        child = Child(players.mpv_argv(clip, "--pause"))
        time.sleep(2.0)
        share = cpu_over(child, window)
        child.kill()
        return share

    ours_values, reference_values = pairs("paused", count, ours_paused, mpv_paused)
    results.append(idle_result("paused", ours_values, reference_values, target))

    log(f"\n== stopped: CPU over {window:g} s after the end of a {short_seconds:g} s clip "
        f"({short_clip.name})")
    players.describe(short_clip, "--keep-open=yes")

    def ours_stopped():
        child = players.start_ours(short_clip)
        sleep_until(players.shown(child) + short_seconds + 1.5)
        share = cpu_over(child, window)
        child.kill()
        return share

    def mpv_stopped():
        child = Child(players.mpv_argv(short_clip, "--keep-open=yes"))
        sleep_until(child.started + short_seconds + 1.5)
        share = cpu_over(child, window)
        child.kill()
        return share

    ours_values, reference_values = pairs("stopped", count, ours_stopped, mpv_stopped)
    results.append(idle_result("stopped", ours_values, reference_values, target))
    return results


def idle_result(name, ours_values, reference_values, target):
    value = median(ours_values)
    return Result(name, "core", value, median(reference_values), [], target, value,
                  value <= target, f"<= {target:g} of a core")


def first_frame_benchmark(players, clip, count, sound_seconds, target=0.03):
    """From the start of the process to its first painted frame: the raw time, which the user
    waits, and ours less its start sound, which the verdict is on."""
    log(f"\n== first_frame: from process start to the first frame on the screen ({clip.name})")
    log(f"  ours waits for its start sound, Exit.wav, of {sound_seconds:.3f} s (ffprobe); "
        "'beyond' is its time less the sound")
    log("  ours notes the monotonic clock in its first paint that shows a frame "
        "(KESTOVA_TRACE_FIRST_FRAME); mpv's line "
        f"'{MPV_FIRST_FRAME}' is timed as it arrives on its standard output")
    players.describe(clip, "--msg-level=all=no,cplayer=v", mpv_terminal=True, trace=True)

    def ours():
        child = players.start_ours(clip, trace=True)
        seconds = players.first_frame(child)
        child.kill(signal.SIGTERM)
        return {"raw": seconds, "beyond": seconds - sound_seconds}

    def reference():
        child = Child(players.mpv_argv(clip, "--msg-level=all=no,cplayer=v", terminal=True),
                      stdout=subprocess.PIPE)
        for line in child.process.stdout:
            if MPV_FIRST_FRAME.encode() in line:
                seconds = time.monotonic() - child.started
                break
        else:
            raise RuntimeError("mpv showed no first frame")
        child.kill()
        child.process.stdout.close()
        return seconds

    ours_values, reference_values = pairs("first_frame", count, ours, reference)
    beyond = [v["beyond"] for v in ours_values]
    raw = median([v["raw"] for v in ours_values])
    return difference_result("first_frame", beyond, reference_values, target,
                             f"beyond sound <= mpv + {target:.2f} s", f" raw={raw:.3f}")


def difference_result(name, ours_values, reference_values, target, target_text, extra=""):
    """A verdict on the median of the pair-by-pair differences, in seconds."""
    differences = [a - b for a, b in zip(ours_values, reference_values)]
    log("  difference pair by pair: " + " ".join(f"{d:.3f}" for d in differences))
    difference = median(differences)
    ratios = ratio_list(ours_values, reference_values)
    return Result(name, "s", median(ours_values), median(reference_values), ratios, target,
                  median(ratios), difference <= target, target_text,
                  extra=f"diff={difference:+.3f}{extra}")


def first_pixel_benchmark(players, clip, count, target=0.05):
    """From the start of the process to the first pixel it paints, ours (the splash) against
    mpv (its first frame), both seen through the X Damage extension."""
    log(f"\n== first_pixel: from process start to its first painted pixel, by X Damage "
        f"({clip.name})")
    players.describe(clip)

    def first_pixel(start):
        watch = FirstPixel()
        try:
            child = start()
            watch.pid = child.pid
            seconds = watch.wait() - child.started
            child.kill(signal.SIGTERM)
            child.wait(30)
        finally:
            watch.close()
        return seconds

    ours_values, reference_values = pairs(
        "first_pixel", count, lambda: first_pixel(lambda: players.start_ours(clip)),
        lambda: first_pixel(lambda: Child(players.mpv_argv(clip))))
    return difference_result("first_pixel", ours_values, reference_values, target,
                             f"<= mpv's first frame + {target:.2f} s")


def start_floor_benchmark(players, bench_bin, count):
    """What start-up costs ours before it does anything of its own: a bare Qt window program
    linked like ours, against `mpv --version`, which loads the engine's libraries and ends. The
    difference is Qt's own start-up, a floor under ours that no change to the player removes."""
    log("\n== start_floor: a bare Qt window linked like ours, against mpv loading its libraries")
    floor_argv = [bench_bin / "kestova-bench-qt-floor"]
    env = dict(os.environ, **players.ours_env())
    log(f"  ours: {shell_words(floor_argv)}")
    log("  mpv:  mpv --version")

    def ours():
        return Child(floor_argv, env=env).wait(30).cpu_total

    def reference():
        return Child(["mpv", "--version"]).wait(30).cpu_total

    ours_values, reference_values = pairs("start_floor", count, ours, reference)
    difference = median([a - b for a, b in zip(ours_values, reference_values)])
    return Result("start_floor", "CPU s", median(ours_values), median(reference_values),
                  ratio_list(ours_values, reference_values), None,
                  median(ratio_list(ours_values, reference_values)), None,
                  "information: Qt's start-up", extra=f"qt={difference:.3f}s")


def fixed_cost_benchmark(players, clip, count, target=0.07):
    """Ours and mpv on a one-second clip: what each spends beyond playing (start-up, its windows
    and sounds, the end)."""
    log(f"\n== fixed_cost: CPU of the whole process over a 1 s clip ({clip.name})")
    players.describe(clip)
    ours_values, reference_values = pairs(
        "fixed_cost", count, lambda: players.play_through(clip, 1).cpu_total,
        lambda: Child(players.mpv_argv(clip)).wait(30).cpu_total)
    difference = median([a - b for a, b in zip(ours_values, reference_values)])
    return Result("fixed_cost", "CPU s", median(ours_values), median(reference_values),
                  ratio_list(ours_values, reference_values), target,
                  median(ratio_list(ours_values, reference_values)), difference <= target,
                  f"ours - mpv <= {target:.2f} s", extra=f"more={difference:.3f}s")


def length_growth(long_clip, short_clip, target=1.10):
    """The CPU ratio on the 30-minute clip over the one on the 20-second clip: above 1 when the
    loop's cost grows with the length of the clip."""
    value = long_clip.value / short_clip.value
    return Result("scale_length", "ratio", long_clip.value, short_clip.value, [], target, value,
                  value <= target, f"<= {target:.2f}", reference_name="20 s clip")


def late_growth_benchmark(players, clip, late, window=20.0, early=4.0, target=1.10):
    """Growth late in a long clip, which the player cannot seek to: ours and mpv play the
    30-minute sound-only clip side by side (each takes well under a core, so neither disturbs the
    other) and in each the CPU over seconds late..late+window is set against early..early+window;
    the verdict is ours' growth over mpv's, with the private memory at both moments beside it."""
    log(f"\n== scale_late: CPU over seconds {early:g}-{early + window:g} and "
        f"{late:g}-{late + window:g} of {clip.name}, ours and mpv side by side "
        f"(about {(late + window) / 60:.0f} minutes)")
    players.describe(clip)
    ours = players.start_ours(clip)
    reference = Child(players.mpv_argv(clip))
    children = (ours, reference)
    cpu, memory = {}, {}
    try:
        for moment, start in (("early", early), ("late", late)):
            sleep_until(max(child.started for child in children) + start)
            before = [child.cpu() for child in children]
            time.sleep(window)
            cpu[moment] = [child.cpu() - b for child, b in zip(children, before)]
            memory[moment] = [child.private_mib() for child in children]
    finally:
        for child in children:
            child.kill()
    ours_growth, mpv_growth = (cpu["late"][i] / cpu["early"][i] for i in range(2))
    value = ours_growth / mpv_growth
    log(f"  ours {cpu['early'][0]:.3f} -> {cpu['late'][0]:.3f} CPU s, "
        f"{memory['early'][0]:.1f} -> {memory['late'][0]:.1f} MiB; "
        f"mpv {cpu['early'][1]:.3f} -> {cpu['late'][1]:.3f} CPU s, "
        f"{memory['early'][1]:.1f} -> {memory['late'][1]:.1f} MiB")
    return Result("scale_late", "ratio", ours_growth, mpv_growth, [value], target, value,
                  value <= target, f"<= {target:.2f}", reference_name="mpv's growth",
                  extra="memory={:.1f}->{:.1f}MiB".format(memory["early"][0], memory["late"][0]))


# curl as the batch file runs it for the send script, with TLS in its default "auto" form.
CURL_ARGV = ["curl", "--disable", "--config", "-", "--verbose", "--no-progress-meter",
             "--proto", "=ftp,ftps", "--globoff", "--path-as-is", "--ftp-method", "multicwd",
             "--ssl", "--insecure", "--upload-file"]


def curl_config(post_office, remote):
    """What the batch file hands curl on its input for the send script: the location with the
    login and the password percent-encoded."""
    def encoded(text):
        return urllib.parse.quote(text, safe="")
    return (f'url = "ftp://{encoded(post_office.user)}:{encoded(post_office.password)}@127.0.0.1:'
            f'{post_office.port}/{encoded(post_office.mailhost)}/kt1/{encoded(remote)}"\n')


class PostOffice:
    """The test Post Office (pyftpdlib); its log of sessions and commands is kept beside its home,
    for a benchmark that fails to tell what the server saw."""

    def __init__(self, home, user="kestova", password="bench-pw", mailhost="mail", clips=()):
        self.user, self.password, self.mailhost = user, password, mailhost
        self.home = Path(home)
        self.log = self.home.with_name(self.home.name + ".log")
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(
                [PYTHON, SOURCE_DIR / "tests/support/post_office.py", "--home", home, "--user",
                 user, "--password", password, "--mailhost", mailhost,
                 *(word for clip in clips for word in ("--clip", clip))],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log, text=True)
        self.port = int(self.process.stdout.readline().split()[0])
        self.host = f"127.0.0.1 {self.port}"

    def url(self, name):
        quoted = lambda text: urllib.parse.quote(text, safe="")
        return (f"ftp://{quoted(self.user)}:{quoted(self.password)}@127.0.0.1:{self.port}/"
                f"{quoted(self.mailhost)}/{quoted(name)}")

    def control_files(self):
        return sorted((self.home / self.mailhost / "kt1").glob("*"))

    def log_lines(self):
        return self.log.read_text(errors="replace").splitlines()

    def logins(self, since):
        """The logins in the log after its first `since` lines."""
        return sum("logged in" in line for line in self.log_lines()[since:])

    def stop(self):
        self.process.stdin.close()
        self.process.wait(10)


def post_office_benchmark(players, bench_bin, count, target=1.3):
    """FtpSend of the control file against the local Post Office, and curl alone on the same
    transfer."""
    log("\n== post_office: FtpSend of the control file against the local Post Office")
    office = PostOffice(players.work / "post office")
    directory = players.program
    driver_argv = [bench_bin / "kestova-bench-ftp-send", directory, office.host, office.user,
                   office.password, office.mailhost]
    local = directory / "zorvel.tmp"
    curl_argv = CURL_ARGV + [local]
    log(f"  ours: {shell_words(driver_argv)}  (one FtpSend per 'send' line on its input)")
    log(f"  curl: {shell_words(curl_argv)} <location >transcript")
    driver_log = open(players.work / "ftp-send.log", "wb")
    driver = subprocess.Popen(list(map(str, driver_argv)), stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=driver_log, text=True, env=dict(os.environ,
                              QT_QPA_PLATFORM="offscreen", HOME=str(players.home),
                              XDG_RUNTIME_DIR=str(players.runtime)))
    serial = iter(range(1, 1000))

    def ours():
        # As in the program, no sound of an earlier transfer (Exit.wav, 0.36 s) is still playing.
        time.sleep(0.6)
        driver.stdin.write("send\n")
        driver.stdin.flush()
        verdict, seconds = driver.stdout.readline().split()
        if verdict != "ok":
            raise RuntimeError("FtpSend failed against the local Post Office: "
                               + (players.work / "ftp-send.log").read_text(errors="replace"))
        return float(seconds)

    def reference():
        local.write_bytes(b"ASF: clip.asf\r\nWho: bench/1\r\nSeq: 7\r\nDEL: YES\r\n\r\n")
        location = curl_config(office, f"BARE{next(serial):04d}.KT1")
        with open(players.work / "transcript", "wb") as out:
            start = time.monotonic()
            done = subprocess.run(curl_argv, input=location.encode(), stdout=subprocess.DEVNULL,
                                  stderr=out)
            seconds = time.monotonic() - start
        if done.returncode != 0:
            raise RuntimeError(f"curl did not transfer the control file ({done.returncode})")
        return seconds

    try:
        ours_values, reference_values = pairs("post_office", count, ours, reference)
    finally:
        driver.stdin.close()
        driver.wait(30)
        driver_log.close()
        office.stop()
    ratios = ratio_list(ours_values, reference_values)
    value = median(ratios)
    return Result("post_office", "s", median(ours_values), median(reference_values), ratios,
                  target, value, value <= target, f"<= {target:.2f} x curl's wall time",
                  reference_name="curl")


def window_size(window):
    geometry = dict(line.split("=", 1) for line in
                    xdotool("getwindowgeometry", "--shell", window).split())
    return int(geometry.get("WIDTH", 0)), int(geometry.get("HEIGHT", 0))


def transport_dialog(pid):
    """The Transport Complete dialog of our program while it is on the screen, or None. Another
    small window of the program carries its title too."""
    found = xdotool("search", "--onlyvisible", "--pid", pid, "--name", "Transport Complete")
    return next((w for w in found.split() if window_size(w) == TRANSPORT_DIALOG), None)


def press_ok_until_end(child, timeout=60):
    """Presses the Transport Complete dialog's OK (Alt+O) once the dialog shows, and again while
    it stays, until the program ends: a key that comes before the dialog has the focus is lost."""
    deadline = time.monotonic() + timeout
    pressed = 0.0
    while child.running():
        if time.monotonic() > deadline:
            child.kill()
            raise RuntimeError("the Transport Complete dialog did not take its OK")
        dialog = transport_dialog(child.pid)
        if dialog and time.monotonic() - pressed > 1.5:
            time.sleep(0.2)
            xdotool("windowactivate", "--sync", dialog, "key", "--clearmodifiers", "alt+o")
            pressed = time.monotonic()
        time.sleep(0.02)


def cpu_so_far(child):
    """CPU seconds of the process so far, its ended threads and its ended children included, in
    clock ticks (/proc/PID/stat: utime, stime, cutime, cstime)."""
    fields = Path(f"/proc/{child.pid}/stat").read_text().rsplit(")", 1)[1].split()
    return sum(int(value) for value in fields[11:15]) / os.sysconf("SC_CLK_TCK")


def road_shown(child, office, logged):
    """The moment the player window shows; when it does not, what the program and the Post
    Office did meanwhile."""
    try:
        return Players.shown(child)
    except RuntimeError:
        ended = (f"it ended with status {child.process.returncode}" if not child.running()
                 else "it still runs")
        windows = [f"{xdotool('getwindowname', w).strip()!r} {window_size(w)}"
                   for w in xdotool("search", "--onlyvisible", "--pid", child.pid).split()]
        child.kill()
        server = "\n      ".join(office.log_lines()[logged:][-12:])
        raise RuntimeError(f"the player window did not appear: {ended}, its windows "
                           f"{windows or 'none'}; the Post Office's log since its start:\n      "
                           f"{server}") from None


def message_road_benchmark(players, bench_bin, clip, seconds, count, target=1.25):
    """The whole road of a message: ours on a message file whose clip streams over FTP from a
    local Post Office, played to its end, Quit, Delete (the dialog's default) and OK, and the
    control file sent through the batch file; against mpv on the same ftp:// location plus curl's
    upload of the same control file. The CPU of ours includes the batch file and its client."""
    log(f"\n== message_road: a message whose {seconds:g} s clip streams from the local Post "
        f"Office, Quit, Delete ({clip.name})")
    office = PostOffice(players.work / "road office", clips=[clip])
    players.unlock_keyring()
    location = office.url(clip.name)
    local = players.work / "road control file"
    local.write_bytes(b"ASF: " + clip.name.encode() + b"\r\nWho: alice\r\nSeq: 12\r\nDEL: YES\r\n\r\n")
    curl_argv = CURL_ARGV + [local]
    message = players.work / "road.ktw"
    records = ["WHO=bench/alice", "SEQ=mail/12", f"ASR={location}", f"HOSTNAME={office.host}",
               f"LOGINNAME={office.user}", f"PASSWORD={office.password}",
               f"MAILHOST={office.mailhost}"]
    pack_argv = [bench_bin / "ktwtool", "pack", "-o", message, *records]
    players.describe(message)
    log(f"  (the message: {shell_words(pack_argv)})")
    log(f"  and: {shell_words(curl_argv)} <location >transcript")
    serial = iter(range(1, 1000))

    def ours():
        subprocess.run(list(map(str, pack_argv)), check=True)
        sent = len(office.control_files())
        logged = len(office.log_lines())
        child = players.start_ours(message)
        shown = road_shown(child, office, logged)
        at_shown = cpu_so_far(child)
        sleep_until(shown + seconds + 2.0)
        at_quit = cpu_so_far(child)
        click(player_window(child.pid), QUIT_BUTTON)
        press_ok_until_end(child)
        if message.exists() or len(office.control_files()) != sent + 1:
            raise RuntimeError("the message road did not end in Delete at the Post Office")
        # Where the CPU went: up to the window, the clip, and Quit to the end (the dialog, the
        # keyring and the batch file with curl), and the logins the server saw.
        log(f"    ours: to the window {at_shown:.3f}, playing {at_quit - at_shown:.3f}, Quit to "
            f"the end {child.cpu_total - at_quit:.3f} CPU s; {office.logins(logged)} logins")
        return child.cpu_total

    def reference():
        played = Child(players.mpv_argv(location)).wait(seconds + 30)
        upload = curl_config(office, f"BARE{next(serial):04d}.KT1").encode()
        sending = Child(curl_argv, stdin=subprocess.PIPE)
        sending.process.stdin.write(upload)
        sending.process.stdin.close()
        sending.wait(30)
        if played.process.returncode != 0 or sending.process.returncode != 0:
            raise RuntimeError("mpv or curl failed on the local Post Office")
        return played.cpu_total + sending.cpu_total

    try:
        ours_values, reference_values = pairs("message_road", count, ours, reference)
    finally:
        office.stop()
    ratios = ratio_list(ours_values, reference_values)
    value = median(ratios)
    return Result("message_road", "CPU s", median(ours_values), median(reference_values),
                  ratios, target, value, value <= target, f"<= {target:.2f}",
                  reference_name="mpv+curl")


def tls_stream_benchmark(bench_bin, clip, work, count, seconds=8.0, target=1.10):
    """Our stream protocol reading the clip over TLS (FtpTls auto) against the engine's own plain
    FTP reading of it, from the same vsftpd, each on an engine of its own with no picture or sound
    output (bench/stream_bench.cpp): the share of a core over steady playback, and the time from
    the open to the first decoded frame. Both must stay within the target."""
    log(f"\n== tls_stream: {clip.name} from vsftpd, our stream over TLS against the engine's FTP")
    sys.path.insert(0, str(SOURCE_DIR / "tests/support"))
    import ftp_servers
    folder = work / "tls office"
    folder.mkdir()
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                    folder / "key.pem", "-out", folder / "cert.pem", "-days", "2", "-subj",
                    "/CN=127.0.0.1"], check=True, capture_output=True)
    server = subprocess.Popen(
        [PYTHON, SOURCE_DIR / "tests/support/ftp_servers.py", "--server", "vsftpd", "--home",
         folder / "home", "--config-dir", folder / "config", "--mailhost", "mail", "--clip", clip,
         "--tls", f"{folder / 'cert.pem'},{folder / 'key.pem'}"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port, _, why = server.stdout.readline().partition(" ")
    if port in ("", "0"):
        raise RuntimeError(f"vsftpd cannot run here: {why.strip()}")
    location = (f"ftp://{ftp_servers.USER}:{ftp_servers.PASSWORD}@127.0.0.1:{port}/mail/"
                f"{clip.name}")
    argv = [bench_bin / "kestova-bench-stream"]
    log(f"  ours:   {shell_words(argv + ['ours', location, seconds])}")
    log(f"  engine: {shell_words(argv + ['engine', location, seconds])}")

    def play(mode):
        out = subprocess.run(list(map(str, argv + [mode, location, seconds])), check=True,
                             capture_output=True, text=True).stdout.split()
        return {"first": float(out[0]), "cpu": float(out[1])}

    try:
        ours_values, reference_values = pairs("tls_stream", count, lambda: play("ours"),
                                              lambda: play("engine"))
    finally:
        server.stdin.close()
        server.wait(10)
    cpu = ratio_list(ours_values, reference_values, key="cpu")
    first = ratio_list(ours_values, reference_values, key="first")
    value, first_value = median(cpu), median(first)
    return Result("tls_stream", "core", median([v["cpu"] for v in ours_values]),
                  median([v["cpu"] for v in reference_values]), cpu, target, value,
                  value <= target and first_value <= target, f"cpu and first frame <= {target:.2f}",
                  reference_name="engine ftp",
                  extra=f"first_frame={first_value:.3f} "
                        f"({median([v['first'] for v in ours_values]):.3f} s)")


# --- Clips ---------------------------------------------------------------------------------------

# The clips of the benchmarks: seconds, and the picture's size and bit rate (None: sound only).
CLIPS = {
    "clip-320x240-20s.asf": (20, "320x240", "400k"),
    "clip-320x240-1s.asf": (1, "320x240", "400k"),
    "road.asf": (5, "320x240", "400k"),
    "clip-640x480-20s.asf": (20, "640x480", "1000k"),
    "audio-30min.asf": (1800, None, None),
    "audio-20s.asf": (20, None, None),
}


def clip_command(path, seconds, size, bitrate):
    """ffmpeg's command for an ASF clip: a test pattern (wmv2) and a tone (wmav2)."""
    args = ["ffmpeg", "-loglevel", "error", "-nostdin", "-y"]
    if size:
        args += ["-f", "lavfi", "-i", f"testsrc=size={size}:rate=25:duration={seconds}"]
    args += ["-f", "lavfi", "-i", f"sine=frequency=440:duration={seconds}"]
    if size:
        args += ["-c:v", "wmv2", "-b:v", bitrate]
    return args + ["-c:a", "wmav2", "-b:a", "64k", "-f", "asf", str(path)]


def make_clips(folder):
    """Every clip, made at once before the first benchmark; gives their paths by name."""
    started = time.monotonic()
    paths = {name: folder / name for name in CLIPS}
    making = [subprocess.Popen(clip_command(paths[name], *CLIPS[name])) for name in CLIPS]
    if any(process.wait() for process in making):
        raise RuntimeError("ffmpeg could not make the clips")
    log(f"made {len(paths)} clips in {time.monotonic() - started:.0f} s")
    return paths


def media_seconds(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                          "csv=p=0", str(path)], capture_output=True, text=True, check=True)
    return float(out.stdout)


# --- Report ----------------------------------------------------------------------------------------

def report(results):
    log("\n== Results (medians; a ratio is the median of the pair-by-pair ratios)")
    header = (f"{'benchmark':<18} {'ours':>14} {'reference':>24} {'ratio':>7}  "
              f"{'target':<36} verdict")
    log(header)
    log("-" * len(header))
    for r in results:
        ours = f"{r.ours:.3f} {r.unit}"
        reference = f"{r.reference:.3f} {r.unit} ({r.reference_name})"
        ratio = "-" if r.name in ("paused", "stopped") else f"{r.value:.3f}"
        target = r.target_text + (f", {r.extra}" if r.extra else "")
        log(f"{r.name:<18} {ours:>14} {reference:>24} {ratio:>7}  {target:<36} "
            f"{verdict(r)}")
    log("")
    for r in results:
        extra = f" {r.extra}" if r.extra else ""
        target = "-" if r.target is None else f"{r.target:.4g}"
        log(f"{r.name} ratio={r.value:.4g}{extra} target={target} {verdict(r)}")


def verdict(result):
    """ok or miss against the target; info for a measurement that has none."""
    return "info" if result.ok is None else "ok" if result.ok else "miss"


BENCHMARKS = ("cpu_playing", "cpu_steady", "peak_rss", "private_memory", "paused", "stopped", "first_frame",
              "first_pixel", "post_office", "message_road", "scale_640x480", "scale_30min_audio", "scale_20s_audio", "fixed_cost",
              "start_floor", "tls_stream")
# Opt-in, as it plays for about 25 minutes.
LONG_BENCHMARKS = ("scale_late",)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program-dir", required=True, type=Path)
    parser.add_argument("--bench-bin", required=True, type=Path)
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--only", default=",".join(BENCHMARKS))
    parser.add_argument("--late-at", type=float, default=1500,
                        help="where scale_late's late window starts, in seconds of the clip")
    args = parser.parse_args()
    chosen = set(args.only.split(","))
    unknown = chosen - set(BENCHMARKS) - set(LONG_BENCHMARKS)
    if unknown:
        parser.error(f"unknown benchmarks: {', '.join(sorted(unknown))}")

    work = Path(tempfile.mkdtemp(prefix="kestova-bench-"))
    started = time.monotonic()
    try:
        players = Players(args.program_dir, work)
        (work / "clips").mkdir()
        log(f"machine: {os.cpu_count()} cores, {os.uname().release}; display {os.environ.get('DISPLAY')}")
        log(subprocess.run(["mpv", "--version"], capture_output=True, text=True).stdout.splitlines()[0])
        clips = make_clips(work / "clips")
        warm_up(players, clips["clip-320x240-1s.asf"])
        results = []
        if chosen & {"cpu_playing", "peak_rss", "private_memory"}:
            ours, reference = cpu_ratio_benchmark(
                players, "cpu_playing", clips["clip-320x240-20s.asf"], 20, args.pairs)
            if "cpu_playing" in chosen:
                results.append(cpu_result("cpu_playing", ours, reference, 1.12))
            if "peak_rss" in chosen:
                results.append(memory_result("peak_rss", "rss", ours, reference, 1.5))
            if "private_memory" in chosen:
                result = memory_result("private_memory", "private", ours, reference, 1.3)
                result.extra = "anonymous={:.1f}/{:.1f}MiB".format(
                    median([v["anonymous"] for v in ours]),
                    median([v["anonymous"] for v in reference]))
                results.append(result)
        if "cpu_steady" in chosen:
            results.append(window_cpu_benchmark(
                players, "cpu_steady", clips["clip-320x240-20s.asf"], args.pairs, 1.05,
                settle=5.0, window=10.0))
        if chosen & {"paused", "stopped"}:
            results += [r for r in idle_benchmark(
                players, args.pairs, clips["clip-320x240-20s.asf"], clips["clip-320x240-1s.asf"],
                1) if r.name in chosen]
        if "first_frame" in chosen:
            sound = media_seconds(players.program / "Exit.wav")
            results.append(first_frame_benchmark(
                players, clips["clip-320x240-20s.asf"], 2 * args.pairs, sound))
        if "first_pixel" in chosen:
            results.append(first_pixel_benchmark(
                players, clips["clip-320x240-20s.asf"], 2 * args.pairs))
        if "post_office" in chosen:
            results.append(post_office_benchmark(players, args.bench_bin, 2 * args.pairs))
        if "message_road" in chosen:
            results.append(message_road_benchmark(
                players, args.bench_bin, clips["road.asf"], 5, args.pairs))
        for name, clip, target in (("scale_640x480", "clip-640x480-20s.asf", 1.05),
                                   ("scale_30min_audio", "audio-30min.asf", 1.10),
                                   ("scale_20s_audio", "audio-20s.asf", 1.10)):
            if name in chosen:
                results.append(window_cpu_benchmark(players, name, clips[clip], args.pairs, target))
        if "fixed_cost" in chosen:
            results.append(fixed_cost_benchmark(players, clips["clip-320x240-1s.asf"], args.pairs))
        if "start_floor" in chosen:
            results.append(start_floor_benchmark(players, args.bench_bin, args.pairs))
        if "tls_stream" in chosen:
            # At most three pairs (17 s each) keep the whole run within its 12 minutes.
            results.append(tls_stream_benchmark(args.bench_bin, clips["clip-320x240-20s.asf"],
                                                work, min(args.pairs, 3)))
        if "scale_late" in chosen:
            results.append(late_growth_benchmark(players, clips["audio-30min.asf"], args.late_at))
        by_name = {r.name: r for r in results}
        if {"scale_30min_audio", "scale_20s_audio"} <= by_name.keys():
            results.append(length_growth(by_name["scale_30min_audio"], by_name["scale_20s_audio"]))
        report(results)
        log(f"\nthe run took {(time.monotonic() - started) / 60:.1f} minutes")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
