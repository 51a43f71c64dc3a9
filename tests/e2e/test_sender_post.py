#!/usr/bin/python3
"""The sender's road: `ktwtool post` leaves a clip on a Post Office and writes its message, the
real player plays that message and settles it; every failure is one clear line, exit status 1,
no message file and nothing left on the server; no password is ever on a command line, in an
environment or in any output."""
import os
import re
import signal
import subprocess
import threading
import time
from pathlib import Path

from harness import (KTWTOOL, check, check_control_file, make_clip, post, recipient_options,
                     run_scenarios)
import test_message_road as road

CLIP_NAME = re.compile(r"^\d{12}-[a-z0-9]{6}\.asf$")


def stored_clips(office):
    folder = office.home / office.mailhost
    return sorted(p.name for p in folder.iterdir() if p.is_file()) if folder.is_dir() else []


def post_then_play(scenario, **office_kwargs):
    """A clip whose local name holds spaces and non-ASCII letters is posted, and the message
    plays in the real player and is settled through the Transport Complete dialog."""
    clip = make_clip(scenario.root / "Grüße aus Köln – clip.asf", seconds=3)
    office = scenario.post_office(**office_kwargs)
    result, message = post(scenario, office, clip, "--who", "demo/alice", "--seq", "mail/12",
                           "--days", "9", "--can-download", "yes", "--message", "Hello",
                           *recipient_options(scenario, office))
    check(result.returncode == 0, f"post failed: {result.stderr!r}")
    names = stored_clips(office)
    check(len(names) == 1 and CLIP_NAME.match(names[0]), f"clips on the Post Office: {names}")
    stored = office.home / office.mailhost / names[0]
    check(stored.read_bytes() == clip.read_bytes(), "the stored clip differs from the sent one")
    check(f"message: {message}" in result.stdout and names[0] in result.stdout,
          f"output {result.stdout!r}")
    check(office.password not in result.stdout + result.stderr, "the password was printed")
    player = scenario.start(message)
    road.play_until_running(scenario, player)
    road.quit_to_dialog(scenario, player)
    caption = player.find("optSelect(1)").name
    check("Save the Kestova Mail for 9 days." in caption, f"caption {caption!r}")
    check(player.exists("optSelect(2)"), "the download option is not offered")
    road.choose(player, 0)
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check(not message.exists(), "the message file is still there")
    text = check_control_file(office, delete=True)
    check(text.startswith(f"ASF: {names[0]}\r\nWho: alice\r\nSeq: 12\r\n".encode()),
          f"control file {text!r}")


def watch_processes(secret, stop, seen, exempt):
    """Reads every process's command line and environment until `stop` is set, noting any that
    holds `secret`; the test's own processes (the Post Office is told the password on its command
    line) are exempt."""
    needle = secret.encode()
    while not stop.is_set():
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit() or int(entry.name) in exempt:
                continue
            for part in ("cmdline", "environ"):
                try:
                    if needle in (entry / part).read_bytes():
                        seen.add(f"{entry.name}/{part}")
                except OSError:
                    pass
        time.sleep(0.02)


def password_stays_secret(scenario):
    """A slow upload leaves time to look at every process the batch file starts."""
    clip = make_clip(scenario.root / "slow.asf", seconds=2)
    office = scenario.post_office(fault="slow=40000", password="S3cret-Only-Here")
    stop, seen = threading.Event(), set()
    exempt = {os.getpid(), office.process.pid}
    watcher = threading.Thread(target=watch_processes, args=(office.password, stop, seen, exempt))
    watcher.start()
    try:
        result, message = post(scenario, office, clip)
    finally:
        stop.set()
        watcher.join()
    check(result.returncode == 0, f"post failed: {result.stderr!r}")
    check(re.search(r"^posting: +\d+%  \d+ of \d+ bytes  [\d.]+ KB/s$", result.stderr, re.M),
          f"no progress lines: {result.stderr!r}")
    check(not seen, f"the password was readable in {sorted(seen)}")
    check(office.password not in result.stdout + result.stderr, "the password was printed")
    check(message.exists(), "no message file")


# Each failure: how to provoke it, and what the one line must say.
FAILURES = [
    ("wrong-password", dict(password="not it"), {}, "refused the login"),
    ("missing-folder", dict(to="ftp://{user}@127.0.0.1:{port}/nowhere/"), {}, "no folder 'nowhere'"),
    ("disk-full", {}, dict(fault="full-upload=452"), "452"),
    ("cut-upload", {}, dict(fault="drop-upload"), "not available"),
    ("vsftpd-wrong-password", dict(password="not it"), dict(server="vsftpd"), "refused the login"),
    ("vsftpd-missing-folder", dict(to="ftp://{user}@127.0.0.1:{port}/nowhere/"),
     dict(server="vsftpd"), "no folder 'nowhere'"),
    ("refused-server", dict(to="ftp://{user}@127.0.0.1:1/mail/"), {}, "not available"),
]


def failures(scenario):
    clip = make_clip(scenario.root / "clip.asf", seconds=2)
    for name, post_args, office_args, said in FAILURES:
        office = scenario.post_office(**office_args)
        if "to" in post_args:
            post_args = dict(post_args, to=post_args["to"].format(user=office.user, port=office.port))
        result, message = post(scenario, office, clip, output=scenario.root / f"{name}.ktw",
                               **post_args)
        lines = [line for line in result.stderr.splitlines() if not line.startswith("posting: ")]
        check(result.returncode == 1, f"{name}: exit status {result.returncode}")
        check(len(lines) == 1 and said in lines[0], f"{name}: said {result.stderr!r}")
        check(not message.exists(), f"{name}: a message file was left")
        check(stored_clips(office) == [], f"{name}: left on the server: {stored_clips(office)}")
        office.stop()


def refusals(scenario):
    """What ktwtool refuses before it connects: a clip that is not ASF, a password on the command
    line, options that are missing or wrong."""
    office = scenario.post_office()
    wav = scenario.root / "sound.asf"
    wav.write_bytes(b"RIFF\0\0\0\0WAVEfmt ")
    text = scenario.root / "notes.txt"
    text.write_text("hello")
    clip = make_clip(scenario.root / "clip.asf", seconds=1)
    cases = [
        (wav, {}, 1, "not an ASF clip"),
        (text, {}, 1, "not an ASF clip"),
        (scenario.root / "absent.asf", {}, 1, "no such file"),
        (clip, dict(to=f"ftp://a:pw@127.0.0.1:{office.port}/mail/"), 2, "must not hold a password"),
        (clip, dict(to=f"http://127.0.0.1:{office.port}/mail/"), 2, "--to must be ftp://"),
    ]
    for source, post_args, status, said in cases:
        result, message = post(scenario, office, source, **post_args)
        check(result.returncode == status and said in result.stderr,
              f"{source.name} {post_args}: {result.returncode} {result.stderr!r}")
        check(not message.exists(), f"{source.name}: a message file was left")
    usage = subprocess.run([KTWTOOL, "post", str(clip), "--to", "ftp://h/"], capture_output=True,
                           text=True)
    check(usage.returncode == 2 and "post needs --password-file" in usage.stderr, usage.stderr)
    check(stored_clips(office) == [], f"left on the server: {stored_clips(office)}")


def descendants(root):
    """Every process that `root` started, and those they started."""
    children = {}
    for entry in Path("/proc").iterdir():
        try:
            fields = (entry / "stat").read_text().rpartition(")")[2].split()
            children.setdefault(int(fields[1]), []).append(int(entry.name))
        except (OSError, ValueError, IndexError):
            continue
    found = [root]
    for pid in found:
        found += children.get(pid, [])
    return found[1:]


def alive(pid):
    try:
        return Path(f"/proc/{pid}/stat").read_text().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False


def interrupted_posts(scenario):
    """A signal in the middle of a slow upload: no process of the post lives on 10 s later and
    no file anywhere holds the password. SIGTERM, SIGINT and SIGHUP take the partial clip back,
    write no message and end ktwtool by that signal; SIGKILL cannot be caught, but still leaves
    no client uploading on."""
    clip = make_clip(scenario.root / "slow.asf", seconds=3)
    temp = scenario.root / "tmp"
    temp.mkdir()
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGKILL):
        name = signal.Signals(number).name
        office = scenario.post_office(fault="slow=20000", password=f"Secret-{name}-Pw")
        message = scenario.root / f"{name}.ktw"
        post_run = subprocess.Popen(
            [KTWTOOL, "post", str(clip), "--to",
             f"ftp://{office.user}@127.0.0.1:{office.port}/{office.mailhost}/",
             "--password-file", "-", "-o", str(message)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env=dict(os.environ, TMPDIR=str(temp)))
        post_run.stdin.write(office.password.encode() + b"\n")
        post_run.stdin.close()
        folder = office.home / office.mailhost
        wait_for_upload = time.monotonic() + 20
        while not any(p.stat().st_size > 0 for p in folder.glob("*.asf")):
            check(time.monotonic() < wait_for_upload, f"{name}: the upload did not start")
            time.sleep(0.05)
        started = descendants(post_run.pid)
        check(started, f"{name}: no batch file runs")
        post_run.send_signal(number)
        check(post_run.wait(10) == -number, f"{name}: exit status {post_run.returncode}")
        ends = time.monotonic() + 10
        while any(alive(pid) for pid in started) and time.monotonic() < ends:
            time.sleep(0.05)
        left = [pid for pid in started if alive(pid)]
        check(not left, f"{name}: processes left: {left}")
        check(not message.exists(), f"{name}: a message file was written")
        if number != signal.SIGKILL:
            check(stored_clips(office) == [], f"{name}: left on the server: {stored_clips(office)}")
            check(not list(temp.iterdir()), f"{name}: left in the temporary folder: "
                  f"{list(temp.iterdir())}")
        secret = office.password.encode()
        holding = [p for p in temp.rglob("*") if p.is_file() and secret in p.read_bytes()]
        check(not holding, f"{name}: the password is in {holding}")
        office.stop()


def escapes_in_a_reply(scenario):
    """A server's refusal full of terminal escapes reaches the sender's terminal (a fake one,
    made by script) without a single control byte of the server's."""
    clip = make_clip(scenario.root / "clip.asf", seconds=1)
    office = scenario.post_office(fault="escapes")
    secret = scenario.root / "password"
    secret.write_text(office.password + "\n")
    typescript = scenario.root / "typescript"
    command = " ".join(f"'{word}'" for word in [
        KTWTOOL, "post", str(clip), "--to",
        f"ftp://{office.user}@127.0.0.1:{office.port}/{office.mailhost}/",
        "--password-file", str(secret), "-o", str(scenario.root / "sent.ktw")])
    subprocess.run(["script", "-q", "-e", "-c", command, str(typescript)], check=False,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=60)
    shown = typescript.read_bytes()
    # The typescript's own first and last lines are script's.
    body = b"\n".join(line for line in shown.split(b"\n") if not line.startswith(b"Script "))
    check(b"the server said: 553" in body, f"the reply is not shown: {body!r}")
    for byte in (b"\x1b", b"\x07", b"\x7f", b"\x9b", b"\x08"):
        check(byte not in body, f"the terminal got {byte!r}: {body!r}")
    check(stored_clips(office) == [], f"left on the server: {stored_clips(office)}")


if __name__ == "__main__":
    run_scenarios(
        ("post-then-play", post_then_play),
        ("post-to-vsftpd-then-play", lambda scenario: post_then_play(scenario, server="vsftpd")),
        ("password-stays-secret", password_stays_secret),
        ("post-failures", failures),
        ("post-refusals", refusals),
        ("post-interrupted", interrupted_posts),
        ("post-server-escapes", escapes_in_a_reply),
    )
