#!/usr/bin/python3
"""The demo: a sample clip on a local Post Office, a sample message that points at it, and the
player started on the message. With a display the user drives it; without one it runs under
Xvfb and drives the road of a message by itself, keeping screenshots."""
import os
import shlex
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = Path(sys.argv[1]).resolve()
os.environ.update(KESTOVA_SOURCE_DIR=str(ROOT), KESTOVA_BINARY_DIR=str(BUILD),
                  KESTOVA_PROGRAM_DIR=str(BUILD / "program"),
                  KESTOVA_KTWTOOL=str(BUILD / "bin/ktwtool"))
sys.path.insert(0, str(ROOT / "tests/e2e"))

from harness import Scenario, make_clip, post, recipient_options, run_scenarios  # noqa: E402
import test_message_road as road  # noqa: E402


def prepare(scenario):
    """The sender's side: a clip made with ffmpeg, posted with ktwtool to the local Post Office."""
    clip = make_clip(scenario.root / "hello.asf", seconds=8)
    office = scenario.post_office()
    print(f"Local Post Office: ftp://127.0.0.1:{office.port}/ (folder {office.home})")
    options = ["--who", "demo/alice", "--seq", "mail/12", "--days", "7", "--can-download", "yes",
               "--message", "Hello from the demo", *recipient_options(scenario, office)]
    result, message = post(scenario, office, clip, *options)
    print("Sent with:         " + shlex.join(result.args))
    print(result.stdout + result.stderr, end="")
    if result.returncode != 0:
        sys.exit("The demo could not post its sample clip.")
    return office, message


def report(office, message):
    print()
    print("The message file is " + ("still there." if message.exists() else "gone."))
    files = office.control_files()
    if not files:
        print("Nothing arrived on the Post Office.")
    for control in files:
        print(f"Arrived on the Post Office: kt1/{control.name}")
        print("    " + control.read_text(errors="replace").rstrip().replace("\n", "\n    "))


def interactive():
    scenario = Scenario("demo")
    try:
        office, message = prepare(scenario)
        print("""
The player starts on the message. The clip streams from the local Post Office; the player
window (lower right) shows the running time. Try Pause, Play, the size button and About, drag
the player by its face, then press Quit: the Transport Complete dialog asks what the Post
Office shall do with the clip (delete it, keep it, or download it first).""")
        player = scenario.start(message)
        player.process.wait()
        report(office, message)
    finally:
        scenario.close()


def headless(scenario):
    office, message = prepare(scenario)
    print("Playing the message and choosing Delete Mail in the Transport Complete dialog...")
    player = scenario.start(message)
    road.play_until_running(scenario, player)
    road.quit_to_dialog(scenario, player)
    road.choose(player, 0)
    player.wait_exit(60)
    time.sleep(0.2)
    report(office, message)
    print(f"Screenshots: {scenario.output}")


if __name__ == "__main__":
    if os.environ.get("KESTOVA_DEMO_UNDER_XVFB"):
        run_scenarios(("demo", headless))
    elif os.environ.get("DISPLAY"):
        interactive()
    else:
        print("No display: running the demo under Xvfb, driven by itself.")
        os.environ["KESTOVA_DEMO_UNDER_XVFB"] = "1"
        sys.exit(subprocess.call([str(ROOT / "tests/support/with-x11.sh"), sys.executable,
                                  __file__, str(BUILD)]))
