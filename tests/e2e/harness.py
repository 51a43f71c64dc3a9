"""What the end-to-end scenarios share: a fresh program folder and home for each scenario, clips
made with ffmpeg, messages packed with ktwtool, the real program started in the X server of the
scenario (tests/support/with-x11.sh), and the program read and driven through AT-SPI and xdotool
as a user would drive it."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pyatspi

SOURCE_DIR = Path(os.environ["KESTOVA_SOURCE_DIR"])
BINARY_DIR = Path(os.environ["KESTOVA_BINARY_DIR"])
PROGRAM_DIR = Path(os.environ["KESTOVA_PROGRAM_DIR"])
KTWTOOL = os.environ["KESTOVA_KTWTOOL"]
PYTHON = "/usr/bin/python3"


class ScenarioFailed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise ScenarioFailed(message)


def wait_for(what, predicate, timeout=20.0, interval=0.1):
    """Polls `predicate` until it gives a true value, which is returned; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = predicate()
            if value:
                return value
        except Exception as error:  # the accessible tree changes under our feet
            last_error = error
        time.sleep(interval)
    raise ScenarioFailed(f"timed out waiting for {what}" + (f" ({last_error})" if last_error else ""))


def make_clip(path, seconds=5, size="320x240", video=True, audio=True):
    """An ASF clip made with ffmpeg: a test pattern (wmv2) and/or a tone (wmav2)."""
    args = ["ffmpeg", "-loglevel", "error", "-y"]
    if video:
        args += ["-f", "lavfi", "-i", f"testsrc=size={size}:rate=25:duration={seconds}"]
    if audio:
        args += ["-f", "lavfi", "-i", f"sine=frequency=440:duration={seconds}"]
    if video:
        args += ["-c:v", "wmv2", "-b:v", "400k"]
    if audio:
        args += ["-c:a", "wmav2", "-b:a", "64k"]
    subprocess.run(args + [str(path)], check=True)
    return Path(path)


def pack(path, *records):
    """Packs NAME=VALUE records into a scrambled message file with ktwtool."""
    subprocess.run([KTWTOOL, "pack", "-o", str(path), *records], check=True)
    return Path(path)


class Scenario:
    """A scenario's own program folder, home, settings and output folder."""

    def __init__(self, name):
        self.name = name
        self.root = Path(tempfile.mkdtemp(prefix=f"kestova-e2e-{name}-"))
        self.program = self.root / "program folder"
        shutil.copytree(PROGRAM_DIR, self.program, symlinks=True)
        self.home = self.root / "home"
        self.runtime = self.root / "runtime"
        for folder in (self.home, self.runtime):
            folder.mkdir(mode=0o700)
        self.output = BINARY_DIR / "e2e-output" / name
        shutil.rmtree(self.output, ignore_errors=True)
        self.output.mkdir(parents=True)
        self.processes = []

    def env(self):
        env = dict(os.environ)
        env.update(
            HOME=str(self.home),
            XDG_CONFIG_HOME=str(self.home / ".config"),
            XDG_DATA_HOME=str(self.home / ".local/share"),
            XDG_RUNTIME_DIR=str(self.runtime),
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            QT_QPA_PLATFORM="xcb",
        )
        # The program ends through std::exit with windows still up; leak reports of that end
        # belong to the unit tests, not here.
        env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"
        return env

    def start(self, argument=None):
        args = [str(self.program / "kestova-mail-player")]
        if argument is not None:
            args.append(str(argument))
        log = open(self.output / f"program-{len(self.processes)}.log", "wb")
        process = subprocess.Popen(args, env=self.env(), stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return Player(self, process)

    def screenshot(self, label):
        target = self.output / f"{label}.png"
        subprocess.run(["import", "-window", "root", str(target)], check=False,
                       stderr=subprocess.DEVNULL)
        return target

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def accessible_nodes(node):
    yield node
    for child in node:
        if child is not None:
            yield from accessible_nodes(child)


class Player:
    """The running program, seen through AT-SPI."""

    def __init__(self, scenario, process):
        self.scenario = scenario
        self.process = process

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            try:
                if app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def find_all(self, description, role=None):
        app = self.application()
        if app is None:
            return []
        found = []
        for node in accessible_nodes(app):
            try:
                if node.description == description and (role is None or node.getRoleName() == role):
                    found.append(node)
            except Exception:
                continue
        return found

    def find(self, description, timeout=20.0, showing=True):
        def visible():
            for node in self.find_all(description):
                if not showing or node.getState().contains(pyatspi.STATE_SHOWING):
                    return node
            return None
        return wait_for(f"control {description}", visible, timeout)

    def exists(self, description):
        return any(node.getState().contains(pyatspi.STATE_SHOWING) for node in self.find_all(description))

    def text(self, description):
        node = self.find(description)
        try:
            return node.queryText().getText(0, -1)
        except NotImplementedError:
            return node.name

    def wait_text(self, description, predicate, timeout=20.0):
        return wait_for(f"{description} text", lambda: (lambda t: t if predicate(t) else None)(
            self.text(description)), timeout)

    def message_box(self, timeout=20.0):
        """The open message box: its title and text."""
        box = self.find("msgBox", timeout)
        labels = [n.name for n in accessible_nodes(box) if n.getRoleName() == "label" and n.name]
        return box.name, "\n".join(labels)

    def click(self, description, button=1):
        """A real mouse click at the centre of a control, through the X server."""
        node = self.find(description)
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
        time.sleep(0.1)
        subprocess.run(["xdotool", "click", str(button)], check=True)

    def press(self, description):
        """Presses a standard button (push, radio) through its accessible action."""
        node = self.find(description)
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i) in ("Press", "press", "Toggle", "toggle", "SetFocus"):
                if action.getName(i) != "SetFocus":
                    action.doAction(i)
                    return
        action.doAction(0)

    def type_text(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    def key(self, *keys):
        subprocess.run(["xdotool", "key", *keys], check=True)

    def wait_exit(self, timeout=30.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise ScenarioFailed("the program did not end")

    def running(self):
        return self.process.poll() is None


def run_scenario(name, body):
    """Runs one scenario; exits non-zero on failure with the reason, keeping its screenshots."""
    # The accessibility registry must run before the program starts, or Qt does not register.
    pyatspi.Registry.getDesktop(0)
    scenario = Scenario(name)
    try:
        body(scenario)
    except ScenarioFailed as failure:
        scenario.screenshot("failure")
        print(f"FAIL {name}: {failure}", file=sys.stderr)
        for log in sorted(scenario.output.glob("program-*.log")):
            print(f"--- {log.name}", file=sys.stderr)
            print(log.read_text(errors="replace")[-3000:], file=sys.stderr)
        sys.exit(1)
    finally:
        scenario.close()
    print(f"PASS {name} (screenshots in {scenario.output})")
