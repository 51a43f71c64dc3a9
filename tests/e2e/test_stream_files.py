#!/usr/bin/python3
"""Stream files opened straight from the command line: they play and Quit ends the program
without the Transport Complete dialog; a clip with sound only shows the loudspeaker window."""
import time

import pyatspi

from harness import check, make_clip, picture_varies, run_scenarios


def quit_without_dialog(scenario, player):
    player.click("gp(4)")
    check(player.wait_exit(30) == 0, "the program did not end cleanly")
    check(not list(scenario.program.glob("zorvel.*")), "a working file was left for a stream file")


def video_stream(scenario):
    clip = make_clip(scenario.root / "clip with spaces.asf")
    player = scenario.start(clip)
    player.wait_text("lblMsg", lambda t: t == "Playing")
    player.wait_text("lblTime", lambda t: t >= "00:01")
    shot = scenario.screenshot("playing")
    check(picture_varies(shot, *player.extents("frmEventLoop")), "the clip's picture is not shown")
    check(player.find("gp(3)").getState().contains(pyatspi.STATE_ENABLED),
          "the size button is disabled for a clip with a picture")
    quit_without_dialog(scenario, player)


def audio_stream(scenario):
    clip = make_clip(scenario.root / "voice.asf", video=False)
    player = scenario.start(clip)
    player.wait_text("lblMsg", lambda t: t == "Playing")
    speaker = player.find("frmAudioStream")
    check(speaker is not None, "the loudspeaker window is not shown")
    time.sleep(1.2)
    shot = scenario.screenshot("loudspeaker")
    check(picture_varies(shot, *player.extents("pb")), "the loudspeaker picture is blank")
    quit_without_dialog(scenario, player)


if __name__ == "__main__":
    run_scenarios(
        ("video-stream", video_stream),
        ("audio-stream", audio_stream),
    )
