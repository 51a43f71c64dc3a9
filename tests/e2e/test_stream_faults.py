#!/usr/bin/python3
"""Network faults while a message's clip streams, met as a recipient meets them: the clip comes
from a local server at a steady pace (tests/support/faulty_media_server.py), and a few seconds
into it the server stops, stalls, or goes on very slowly. Through the fault the monitor keeps
running and the player window keeps answering clicks (Pause and Play change the status word);
once the stream has broken off the player shows it stopped; and Quit still brings the Transport
Complete dialog and ends the program, with the control file on the Post Office."""
import queue
import subprocess
import threading
import time

from harness import PYTHON, SOURCE_DIR, check, check_control_file, make_clip, pack, run_scenarios

CLIP_SECONDS = 20
# The server sends twice as fast as the clip plays; the fault strikes after 30 % of the clip,
# so about three seconds into the stream, with six seconds of the clip in the player's hands.
PACE = 2
FAULT_AT = 0.3


class MediaServer:
    """faulty_media_server.py serving the scenario's folder with one fault."""

    def __init__(self, scenario, fault, clip):
        rate = int(clip.stat().st_size / CLIP_SECONDS * PACE)
        after = int(clip.stat().st_size * FAULT_AT)
        self.process = subprocess.Popen(
            [PYTHON, str(SOURCE_DIR / "tests/support/faulty_media_server.py"),
             "--folder", str(clip.parent), "--fault", fault, "--rate", str(rate),
             "--after", str(after)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        scenario.processes.append(self.process)
        self.ports = dict(self.process.stdout.readline().split() for _ in range(2))
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def url(self, protocol, name):
        return f"{protocol}://127.0.0.1:{self.ports[protocol]}/{name}"

    def wait_fault(self, timeout):
        try:
            check(self.lines.get(timeout=timeout) == "fault", "the server said something else")
        except queue.Empty:
            check(False, "the fault never struck")


def start_streaming(scenario, protocol, fault):
    clip = make_clip(scenario.root / "hello.asf", seconds=CLIP_SECONDS)
    server = MediaServer(scenario, fault, clip)
    office = scenario.post_office()
    message = pack(scenario.root / "hello.ktw", "WHO=demo/alice", "SEQ=7",
                   f"ASR={server.url(protocol, 'hello.asf')}", *office.access_records())
    player = scenario.start(message)
    player.wait_text("lblMsg", lambda t: t == "Playing", timeout=30)
    player.wait_text("lblTime", lambda t: t >= "00:01")
    server.wait_fault(30)
    scenario.screenshot("fault")
    return office, message, player


def answers_pause_and_play(scenario, player):
    """The status word is the monitor's: its answer to Pause and Play shows the loop running."""
    player.click("gp(2)")
    player.wait_text("lblMsg", lambda t: t == "Paused", timeout=5)
    held = player.text("lblTime")
    time.sleep(1)
    check(player.text("lblTime") == held, "the running time moved while paused")
    scenario.screenshot("paused")
    player.click("gp(1)")
    player.wait_text("lblMsg", lambda t: t != "Paused", timeout=5)


def quit_ends_program(scenario, office, message, player):
    started = time.monotonic()
    player.click("gp(4)")
    player.find("frmASFdelete", timeout=30)
    took = time.monotonic() - started
    check(took < 15, f"Quit took {took:.1f} s to bring the dialog")
    scenario.screenshot("transport-complete")
    player.press("optSelect(0)")
    player.press("cmdOK")
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check(not message.exists(), "the message file is still there")
    check_control_file(office, delete=True)
    print(f"  {scenario.name}: Quit brought the dialog after {took:.1f} s")


def server_stops(protocol):
    """The server goes away mid-clip: the player plays what it holds, finds the stream broken
    off, and stops."""
    def body(scenario):
        office, message, player = start_streaming(scenario, protocol, "cut")
        answers_pause_and_play(scenario, player)
        player.wait_text("lblMsg", lambda t: t == "Stopped", timeout=60)
        scenario.screenshot("stopped")
        quit_ends_program(scenario, office, message, player)
    return body


def server_stalls(protocol):
    """The server holds the connection open and sends nothing: Quit while the player waits."""
    def body(scenario):
        office, message, player = start_streaming(scenario, protocol, "stall")
        answers_pause_and_play(scenario, player)
        quit_ends_program(scenario, office, message, player)
    return body


def server_crawls(protocol):
    """The server goes on at a twentieth of the clip's pace: Quit while the bytes trickle in."""
    def body(scenario):
        office, message, player = start_streaming(scenario, protocol, "slow")
        answers_pause_and_play(scenario, player)
        time.sleep(5)
        check(player.text("lblMsg") in ("Playing", "Buffering"),
              f"status {player.text('lblMsg')!r} while the clip crawls in")
        quit_ends_program(scenario, office, message, player)
    return body


if __name__ == "__main__":
    run_scenarios(
        ("http-server-stops", server_stops("http")),
        ("ftp-server-stops", server_stops("ftp")),
        ("http-server-stalls", server_stalls("http")),
        ("ftp-server-stalls", server_stalls("ftp")),
        ("http-server-crawls", server_crawls("http")),
        ("ftp-server-crawls", server_crawls("ftp")),
    )
