#!/usr/bin/python3
"""An installed copy, run by an ordinary user: the program folder is not the user's to write,
so the working files go into that user's data folder, and the message still plays."""
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

from harness import BINARY_DIR, check, make_clip, pack, picture_varies, run_scenarios, wait_for

NOBODY = 65534


def installed_copy(scenario):
    prefix = scenario.root / "prefix"
    subprocess.run(["cmake", "--install", str(BINARY_DIR), "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL)
    home = scenario.root / "user home"
    runtime = scenario.root / "user runtime"
    for folder in (home, runtime):
        folder.mkdir(mode=0o700)
        os.chown(folder, NOBODY, NOBODY)
    os.chmod(scenario.root, 0o755)
    clip = make_clip(scenario.root / "hello.asf", seconds=8)
    message = pack(scenario.root / "hello.ktw", "WHO=demo/alice", f"ASR={clip}")
    os.chmod(message, 0o666)

    env = scenario.env()
    env.update(HOME=str(home), XDG_RUNTIME_DIR=str(runtime), XDG_CONFIG_HOME=str(home / ".config"),
               XDG_DATA_HOME=str(home / ".local/share"))
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    log = open(scenario.output / "installed.log", "wb")
    process = subprocess.Popen(
        ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
         str(prefix / "bin/kestova-mail-player"), str(message)],
        env=env, stdout=log, stderr=subprocess.STDOUT)
    scenario.processes.append(process)

    redirector = home / ".local/share/Halcyra/Kestova Mail/zorvel.asr"
    wait_for("the redirector in the user's data folder", redirector.exists, timeout=30)
    check(redirector.read_bytes() == str(clip).encode() + b"\r\n\r\n", "the redirector's content")
    check(not (prefix / "lib/kestova-mail/zorvel.asr").exists(), "a file was written into the program folder")
    time.sleep(3)
    shot = scenario.screenshot("installed-copy-playing")
    check(process.poll() is None, "the installed program ended early")
    check(picture_varies(shot, 480, 392, 320, 240), "the clip's picture is not shown")


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: running the program as another user needs root")
        sys.exit(0)
    run_scenarios(("installed-copy", installed_copy))
