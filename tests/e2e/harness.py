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
# The login of the production test servers, made by tools/ci/test-servers.sh.
FTP_SERVER_LOGIN = ("kestova-postman", "kestova-letterbox-7")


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


def make_clip(path, seconds=5, size="320x240", video=True, audio=True, piped=False):
    """An ASF clip made with ffmpeg: a test pattern (wmv2) and/or a tone (wmav2). A piped clip is
    written through a pipe, so its header tells no length: the engine learns it while playing."""
    args = ["ffmpeg", "-loglevel", "error", "-y"]
    if video:
        args += ["-f", "lavfi", "-i", f"testsrc=size={size}:rate=25:duration={seconds}"]
    if audio:
        args += ["-f", "lavfi", "-i", f"sine=frequency=440:duration={seconds}"]
    if video:
        args += ["-c:v", "wmv2", "-b:v", "400k"]
    if audio:
        args += ["-c:a", "wmav2", "-b:a", "64k"]
    if piped:
        with open(path, "wb") as out:
            subprocess.run(args + ["-f", "asf", "pipe:1"], check=True, stdout=out)
    else:
        subprocess.run(args + [str(path)], check=True)
    return Path(path)


def pack(path, *records):
    """Packs NAME=VALUE records into a scrambled message file with ktwtool."""
    subprocess.run([KTWTOOL, "pack", "-o", str(path), *records], check=True)
    return Path(path)


def post(scenario, office, clip, *options, password=None, to=None, output=None):
    """Sends `clip` with `ktwtool post` to `office`, the sender's password on standard input;
    gives the process's result and the message file's path."""
    message = Path(output or scenario.root / "sent.ktw")
    folder = f"{office.mailhost}/" if office.mailhost else ""
    to = to or f"ftp://{office.user}@127.0.0.1:{office.port}/{folder}"
    secret = office.password if password is None else password
    result = subprocess.run([KTWTOOL, "post", str(clip), "--to", to, "--password-file", "-",
                             "-o", str(message), *options], input=secret + "\n",
                            capture_output=True, text=True, timeout=120)
    return result, message


def recipient_options(scenario, office):
    """The options of `ktwtool post` that give the recipient the Post Office's login."""
    secret = scenario.root / "recipient password"
    secret.write_text(office.password + "\n")
    return ["--recipient-login", office.user, "--recipient-password-file", str(secret)]


class PostOffice:
    """The local Post Office (tests/support/post_office.py): an FTP server on 127.0.0.1 whose home
    holds the mail-host folder with its kt1 folder and the clips."""

    def __init__(self, home, log, user="kestova", password="Pa$$ w0rd!", mailhost="mail", clips=(),
                 fault=None, server=None, rate=None):
        self.user, self.password, self.mailhost = user, password, mailhost
        self.home = Path(home)
        if server:
            # A production server of tests/support/ftp_servers.py, with its own fixed login.
            self.user, self.password = FTP_SERVER_LOGIN
            args = [PYTHON, str(SOURCE_DIR / "tests/support/ftp_servers.py"), "--server", server,
                    "--config-dir", str(self.home.parent / f"{server} config")]
            env = dict(os.environ, KESTOVA_SERVER_CACHE=str(SOURCE_DIR / ".cache/test-servers"))
        else:
            script = ("faulty_post_office.py" if fault else
                      "throttled_post_office.py" if rate else "post_office.py")
            args = [PYTHON, str(SOURCE_DIR / "tests/support" / script),
                    "--user", user, "--password", password]
            args += ["--fault", fault] if fault else []
            # A throttled office counts what each side has received, 50 times a second.
            self.count_log = Path(log).with_name("post-office-counts.txt")
            args += ["--rate", str(rate), "--count-log", str(self.count_log)] if rate else []
            env = None
        args += ["--home", str(home), "--mailhost", mailhost]
        for clip in clips:
            args += ["--clip", str(clip)]
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=open(log, "wb"), text=True, env=env)
        port, _, reason = self.process.stdout.readline().partition(" ")
        check(port.strip() not in ("", "0"), f"the Post Office did not start: {reason.strip()}")
        self.port = int(port)

    @property
    def host(self):
        return f"127.0.0.1 {self.port}"

    def url(self, name):
        from urllib.parse import quote
        folder = f"{self.mailhost}/" if self.mailhost else ""
        return (f"ftp://{quote(self.user, safe='')}:{quote(self.password, safe='')}"
                f"@127.0.0.1:{self.port}/{folder}{name}")

    def access_records(self):
        return [f"HOSTNAME={self.host}", f"LOGINNAME={self.user}", f"PASSWORD={self.password}",
                f"MAILHOST={self.mailhost}"]

    def counts(self):
        """The throttled office's counts, oldest first: (time, received, sent)."""
        lines = self.count_log.read_text().splitlines()
        return [tuple(float(v) if i == 0 else int(v) for i, v in enumerate(line.split()))
                for line in lines if len(line.split()) == 3]

    def control_files(self):
        return sorted((self.home / self.mailhost / "kt1" if self.mailhost else self.home / "kt1").glob("*"))

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(10)


def save_as(scenario, player):
    """Answers the Save As dialog of a download with a new folder's "kept clip.asf"."""
    player.find("cmdlgASFdelete", timeout=30)
    target = scenario.root / "downloads" / "kept clip.asf"
    target.parent.mkdir()
    player.key("ctrl+a")
    player.type_text(str(target))
    player.key("Return")
    return target


def check_control_file(post_office, delete):
    """The Post Office holds exactly one control file under a 17-character name."""
    files = post_office.control_files()
    check(len(files) == 1, f"control files on the Post Office: {[f.name for f in files]}")
    name = files[0].name
    check(len(name) == 17 and name.endswith(".KT1") and name[:12].isdigit() and name[12].isupper(),
          f"remote name {name!r}")
    text = files[0].read_bytes()
    check(text.endswith(b"DEL: YES\r\n\r\n" if delete else b"DEL: NO\r\n\r\n"),
          f"control file {text!r}")
    return text


def picture_varies(image, x, y, width, height):
    """True when a region of a screenshot is not one uniform colour."""
    result = subprocess.run(["convert", str(image), "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                             "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:"],
                            capture_output=True, text=True, check=True)
    return float(result.stdout.strip() or 0) > 0.02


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
        self.offices = []

    def env(self):
        env = dict(os.environ)
        env.update(
            HOME=str(self.home),
            XDG_CONFIG_HOME=str(self.home / ".config"),
            XDG_DATA_HOME=str(self.home / ".local/share"),
            XDG_RUNTIME_DIR=str(self.runtime),
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            QT_QPA_PLATFORM="xcb",
            # The texts the scenarios read are the program's own English ones, whatever the
            # language of the desktop the tests run on; a scenario may ask for another.
            LANG="C.UTF-8",
            LC_ALL="C.UTF-8",
            LANGUAGE="",
        )
        # The program ends through std::exit with windows still up; leak reports of that end
        # belong to the unit tests, not here.
        env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"
        return env

    def start(self, argument=None):
        return self.start_args(*([] if argument is None else [str(argument)]))

    def start_args(self, *arguments, **environment):
        """Starts the program with the given command-line words and further environment."""
        args = [str(self.program / "kestova-mail-player"), *arguments]
        log = open(self.output / f"program-{len(self.processes)}.log", "wb")
        process = subprocess.Popen(args, env={**self.env(), **environment}, stdout=log,
                                   stderr=subprocess.STDOUT)
        self.processes.append(process)
        return Player(self, process)

    def screenshot(self, label):
        target = self.output / f"{label}.png"
        subprocess.run(["import", "-window", "root", str(target)], check=False,
                       stderr=subprocess.DEVNULL)
        return target

    def post_office(self, **kwargs):
        office = PostOffice(self.root / "post office", self.output / "post-office.log", **kwargs)
        self.processes.append(office.process)
        self.offices.append(office)
        return office

    def close(self):
        # A Post Office stops the server it runs when its input closes; killed, it would leave a
        # production server running.
        for office in self.offices:
            office.stop()
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def accessible_nodes(node):
    yield node
    # A window that has just gone (a closed dialog) may still be listed: its subtree is skipped.
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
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

    def extents(self, description):
        extents = self.find(description).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return extents.x, extents.y, extents.width, extents.height

    def click(self, description, button=1):
        """A real mouse click at the centre of a control, through the X server."""
        left, top, width, height = self.extents(description)
        x, y = left + width // 2, top + height // 2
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


def unlock_keyring(home):
    """Starts the desktop keyring on the scenario bus, unlocked, as a desktop session has it;
    a locked one would open its password prompt and wait for a user."""
    env = dict(os.environ, HOME=str(home), XDG_DATA_HOME=str(Path(home) / ".local/share"))
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input=b"e2e",
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


def run_scenario(name, body):
    """Runs one scenario; gives False on failure, after printing the reason and the logs, and
    keeps its screenshots either way."""
    scenario = Scenario(name)
    try:
        body(scenario)
    except ScenarioFailed as failure:
        scenario.screenshot("failure")
        print(f"FAIL {name}: {failure}", file=sys.stderr)
        for log in sorted(scenario.output.glob("*.log")):
            print(f"--- {log.name}", file=sys.stderr)
            print(log.read_text(errors="replace")[-3000:], file=sys.stderr)
        return False
    finally:
        scenario.close()
    print(f"PASS {name} (screenshots in {scenario.output})")
    return True


def run_scenarios(*scenarios):
    """Runs the (name, body) scenarios in turn and exits with their verdict."""
    # The accessibility registry must run before the program starts, or Qt does not register.
    pyatspi.Registry.getDesktop(0)
    keyring_home = Path(tempfile.mkdtemp(prefix="kestova-e2e-keyring-"))
    unlock_keyring(keyring_home)
    results = [run_scenario(name, body) for name, body in scenarios]
    shutil.rmtree(keyring_home, ignore_errors=True)
    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    sys.exit(0 if all(results) else 1)
