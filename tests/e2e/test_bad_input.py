#!/usr/bin/python3
"""Bad input met as a user meets it: an unsupported file, corrupt messages (hostile ones among
them), a second start while the program runs, and an empty command line answered by cancelling
the Open dialog."""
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
    # A run that ends on an error message ends with status 1.
    check(player.wait_exit() == 1, "the program did not end with status 1 after the message")


# Record texts that the reader refuses: a "~" inside a value, clip locations that would play one
# clip and ask the Post Office for another name (a second FTP command behind a line break or a
# run of control bytes), and a file far longer than the format can address.
CORRUPT_TEXTS = {
    "tilde-in-value": b"WHO~a~b\r\n",
    "line-break-in-clip": b"ASR~ftp://127.0.0.1/mailhost/clip.asf\nDELE victim.asf\r\n",
    "control-bytes-in-clip": b"ASR~ftp://127.0.0.1/mailhost/" + b"\x01" * 4096
    + b"DELE victim.asf\r\n",
    "over-64-KiB": b"ASR~ftp://127.0.0.1/mailhost/clip.asf\r\n".ljust(64 * 1024 + 1, b" "),
}


def corrupt_message(scenario):
    for name, text in CORRUPT_TEXTS.items():
        raw = scenario.root / f"{name}.txt"
        raw.write_bytes(text)
        message = scenario.root / f"{name}.ktw"
        subprocess.run([KTWTOOL, "scramble", str(raw), str(message)], check=True)
        player = scenario.start(message)
        title, shown = player.message_box()
        scenario.screenshot(f"corrupt-{name}")
        check(title == "Kestova Mail Player", f"{name}: title {title!r}")
        check(shown.startswith(CORRUPT), f"{name}: text {shown!r}")
        player.key("Return")
        check(player.wait_exit() == 1,
              f"{name}: the program did not end with status 1 after the message")
        check(message.exists(), f"{name}: the message file was touched")
        check(not (scenario.program / "zorvel.asr").exists(), f"{name}: a redirector was written")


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
