#!/usr/bin/python3
"""The road of a message, as a recipient meets it: the clip streams from the local Post Office,
the player window shows the running time, Quit brings the Transport Complete dialog, and the
chosen action reaches the Post Office."""
import time

import pyatspi

from harness import (check, check_control_file, make_clip, pack, picture_varies, run_scenarios,
                     wait_for)


def message_for(scenario, office, *extra):
    return pack(scenario.root / "hello.ktw", "WHO=demo/alice", "SEQ=mail/12",
                f"ASR={office.url('hello.asf')}", *office.access_records(), *extra,
                "MESSAGE=Hello\\r\\nfrom the e2e test")


def play_until_running(scenario, player):
    word = player.wait_text("lblMsg", lambda t: t in ("Buffering", "Loading", "Playing"))
    check(word != "Loading", "a stream path showed Loading")
    player.wait_text("lblMsg", lambda t: t == "Playing")
    player.wait_text("lblTime", lambda t: t not in ("", "00:00"))
    time.sleep(0.5)
    shot = scenario.screenshot("playing")
    check(picture_varies(shot, *player.extents("frmEventLoop")), "the clip's picture is not shown")


def quit_to_dialog(scenario, player):
    player.click("gp(4)")
    player.find("frmASFdelete", timeout=30)
    time.sleep(0.3)
    scenario.screenshot("transport-complete")


def play_message(scenario, *extra, seconds=3):
    """A message whose clip lies on a fresh Post Office, played until Quit brings the dialog."""
    clip = make_clip(scenario.root / "hello.asf", seconds=seconds)
    office = scenario.post_office(clips=[clip])
    message = message_for(scenario, office, *extra)
    player = scenario.start(message)
    play_until_running(scenario, player)
    quit_to_dialog(scenario, player)
    return clip, office, message, player


def choose(player, option):
    player.press(f"optSelect({option})")
    player.press("cmdOK")


def delete_mail(scenario):
    _, office, message, player = play_message(scenario, seconds=5)
    choose(player, 0)
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check(not message.exists(), "the message file is still there")
    text = check_control_file(office, delete=True)
    check(text.startswith(b"ASF: hello.asf\r\nWho: alice\r\nSeq: 12\r\n"), f"control file {text!r}")
    check(not (scenario.program / "Zorvel.r").exists(), "a transcript stayed after success")


def save_mail(scenario):
    _, office, message, player = play_message(scenario, "DAYSTOKEEP=14")
    caption = player.find("optSelect(1)").name
    check("Save the Kestova Mail for 14 days." in caption, f"caption {caption!r}")
    choose(player, 1)
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check(message.exists(), "Save removed the message file")
    check_control_file(office, delete=False)


def download_then_delete(scenario):
    clip, office, message, player = play_message(scenario, "CANDOWNLOAD=True")
    choose(player, 2)
    player.find("cmdlgASFdelete", timeout=30)
    scenario.screenshot("save-as")
    target = scenario.root / "downloads" / "kept clip.asf"
    target.parent.mkdir()
    player.key("ctrl+a")
    player.type_text(str(target))
    player.key("Return")
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check(target.read_bytes() == clip.read_bytes(), "the downloaded clip differs")
    check(not message.exists(), "the message file is still there")
    check_control_file(office, delete=True)


def deleted_clip(scenario):
    office = scenario.post_office()
    message = message_for(scenario, office)
    player = scenario.start(message)
    title, text = player.message_box(timeout=40)
    scenario.screenshot("deleted-clip")
    check(title == "Kestova", f"title {title!r}")
    check(text == "This Kestova Mail message has been deleted from the Post Office.", f"text {text!r}")
    player.key("Return")
    check(player.wait_exit() == 1, "the program did not end with status 1 after the message")
    check(message.exists(), "the message file was removed")
    check(office.control_files() == [], "something was sent to the Post Office")


def invalid_configuration(scenario):
    clip = make_clip(scenario.root / "hello.asf", seconds=3)
    # The panel cannot set a mail host, so this Post Office keeps kt1 in the login's home.
    office = scenario.post_office(clips=[clip], mailhost="")
    message = pack(scenario.root / "hello.ktw", "WHO=demo/alice", "SEQ=3",
                   f"ASR={office.url('hello.asf')}")
    player = scenario.start(message)
    play_until_running(scenario, player)
    player.click("gp(4)")
    title, text = player.message_box(timeout=30)
    check(text == "Your Configuration is invalid.  Click OK to update the Configuration.",
          f"text {text!r}")
    player.key("Return")
    player.find("fraFTPHost")
    scenario.screenshot("configuration-panel")
    for box in ("txtFTPHost", "txtFTPLogin", "txtFTPPassword"):
        check(player.find(box).getState().contains(pyatspi.STATE_ENABLED),
              f"{box} is not enabled")
    player.type_text(office.host)
    player.key("Tab")
    player.type_text(office.user)
    player.key("Tab")
    player.type_text(office.password)
    player.key("Tab")
    player.press("cmd(0)")
    wait_for("the panel to close", lambda: not player.exists("fraFTPHost"))
    settings = (scenario.home / ".config/Halcyra/Kestova Mail.ini")
    check(settings.exists() and office.host in settings.read_text(), "the settings were not saved")
    choose(player, 0)
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check_control_file(office, delete=True)


if __name__ == "__main__":
    run_scenarios(
        ("delete-mail", delete_mail),
        ("save-mail", save_mail),
        ("download-then-delete", download_then_delete),
        ("deleted-clip", deleted_clip),
        ("invalid-configuration", invalid_configuration),
    )
