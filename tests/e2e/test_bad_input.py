#!/usr/bin/python3
"""Bad input met as a user meets it: an unsupported file, a corrupt message, a second start while
the program runs, and an empty command line answered by cancelling the Open dialog."""
import subprocess
import time

from harness import KTWTOOL, accessible_nodes, check, run_scenarios

UNSUPPORTED_START = "You have tried to view a file type that"
CORRUPT = "The Kestova Mail file is corrupt and cannot be played."


def unsupported_then_second_instance(scenario):
    avi = scenario.root / "clip.avi"
    avi.write_bytes(b"RIFF\0\0\0\0AVI LIST")
    player = scenario.start(avi)
    title, text = player.message_box()
    scenario.screenshot("unsupported")
    check(title == "Kestova Mail Player", f"title {title!r}")
    check(text.startswith(UNSUPPORTED_START), f"text {text!r}")

    # A second start while the first runs ends at once, silently, with no window of its own.
    second = scenario.start(avi)
    check(second.wait_exit(15) == 0, "the second instance did not end cleanly")
    time.sleep(0.5)
    check(len(player.find_all("msgBox")) == 1, "a second message box appeared")

    player.key("Return")
    check(player.wait_exit() == 0, "the program did not end after the message")


def corrupt_message(scenario):
    raw = scenario.root / "raw.txt"
    raw.write_bytes(b"WHO~a~b\r\n")
    message = scenario.root / "corrupt.ktw"
    subprocess.run([KTWTOOL, "scramble", str(raw), str(message)], check=True)
    player = scenario.start(message)
    title, text = player.message_box()
    scenario.screenshot("corrupt")
    check(title == "Kestova Mail Player", f"title {title!r}")
    check(text.startswith(CORRUPT), f"text {text!r}")
    player.key("Return")
    check(player.wait_exit() == 0, "the program did not end after the message")
    check(message.exists(), "the message file was touched")
    check(not (scenario.program / "zorvel.asr").exists(), "a redirector was written")


def cancelled_open_dialog(scenario):
    player = scenario.start()
    dialog = player.find("cmdialog")
    scenario.screenshot("open-dialog")
    names = " ".join(node.name for node in accessible_nodes(dialog) if node.name)
    check("Kestova Mail (.ktw)" in names and "*.KTW" not in names,
          f"the filter is not offered as written: {names!r}")
    player.key("Escape")
    check(player.wait_exit() == 0, "cancelling the Open dialog did not end the program")
    check(not player.exists("msgBox"), "a message was shown")


if __name__ == "__main__":
    run_scenarios(
        ("unsupported-and-second-instance", unsupported_then_second_instance),
        ("corrupt-message", corrupt_message),
        ("cancelled-open-dialog", cancelled_open_dialog),
    )
