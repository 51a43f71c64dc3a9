#!/usr/bin/python3
"""The real program keeps the two passwords to itself. After Delete, Save and Download, and after
failed transfers, neither the FTP password nor the access password is in the program's output, in
a file that the run left in the program folder or the temporary folder, or in the settings file,
which is owner-only (the desktop keyring of the scenario holds them)."""
import os
import re
import socket
import subprocess
import stat
import threading
import time
import urllib.parse

from harness import (BINARY_DIR, check, check_control_file, make_clip, pack, run_scenarios, save_as,
                     wait_for)

FTP_PASSWORD = "E2e-Ft9 s3cret"


def access_password():
    """The access password that the configuration panel stores, a build setting."""
    header = (BINARY_DIR / "generated/build_settings.h").read_text()
    return re.search(r'DefaultAccessPassword\[\] = R"kestova\((.*)\)kestova"', header).group(1)


def forms(secret):
    """A secret as typed, and percent-encoded as the batch file puts it into curl's location."""
    plain = secret.encode()
    return [plain, urllib.parse.quote(plain, safe="").encode()]


def files_under(folder):
    return [path for path in folder.rglob("*") if path.is_file() and not path.is_symlink()]


class Watch:
    """What a scenario's run may leave behind: its output, the files it creates or changes in the
    program folder, and everything in a temporary folder of its own."""

    def __init__(self, scenario):
        self.scenario = scenario
        self.temp = scenario.root / "tmp"
        self.temp.mkdir()
        os.environ["TMPDIR"] = str(self.temp)
        self.shipped = {path: path.stat().st_mtime_ns for path in files_under(scenario.program)}

    def settings(self):
        return self.scenario.home / ".config/Halcyra/Kestova Mail.ini"

    def places(self):
        left = [path for path in files_under(self.scenario.program)
                if self.shipped.get(path) != path.stat().st_mtime_ns]
        logs = sorted(self.scenario.output.glob("program-*.log"))
        settings = [self.settings()] if self.settings().exists() else []
        return logs + left + files_under(self.temp) + settings

    def check(self, *transcripts):
        """No secret anywhere the run wrote; the transcripts named are among what was searched."""
        places = self.places()
        names = {path.name for path in places}
        for transcript in transcripts:
            check(transcript in names, f"the transcript {transcript} was not left")
        secrets = {"the FTP password": FTP_PASSWORD, "the access password": access_password()}
        found = [f"{path}: {what}" for path in places for what, secret in secrets.items()
                 for form in forms(secret) if form in path.read_bytes()]
        check(not found, "secrets found: " + ", ".join(found))
        if self.settings().exists():
            mode = stat.S_IMODE(self.settings().stat().st_mode)
            check(mode == 0o600, f"the settings file has mode {mode:o}")
        print(f"secrets found: 0 in {len(places)} places: " + ", ".join(path.name for path in places))


def message(scenario, office, *access):
    """A message about the local clip hello.asf, which the Post Office holds too."""
    clip = scenario.root / "hello.asf"
    return pack(scenario.root / "hello.ktw", "WHO=demo/alice", "SEQ=12", f"ASR={clip}",
                "CANDOWNLOAD=True", *access)


def playing(scenario, *access, clip_on_office=True, password=FTP_PASSWORD):
    clip = make_clip(scenario.root / "hello.asf", seconds=3)
    office = scenario.post_office(password=password, clips=[clip] if clip_on_office else [])
    watch = Watch(scenario)
    records = access or (f"HOSTNAME={office.host}", f"LOGINNAME={office.user}",
                         f"PASSWORD={FTP_PASSWORD}", f"MAILHOST={office.mailhost}")
    player = scenario.start(message(scenario, office, *records))
    player.wait_text("lblMsg", lambda t: t == "Playing", timeout=40)
    return office, watch, player


def quit_and_choose(player, option):
    player.click("gp(4)")
    player.find("frmASFdelete", timeout=30)
    time.sleep(0.3)
    player.press(f"optSelect({option})")
    player.press("cmdOK")


def answer_messages(player, count):
    """Answers `count` message boxes in turn; gives their texts."""
    texts = []
    for _ in range(count):
        _, text = player.message_box(timeout=40)
        texts.append(text)
        player.key("Return")
        wait_for("the message box to close",
                 lambda: not player.exists("msgBox") or player.message_box()[1] != text)
    return texts


def delete(scenario):
    office, watch, player = playing(scenario)
    quit_and_choose(player, 0)
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check_control_file(office, delete=True)
    watch.check()


def download(scenario):
    office, watch, player = playing(scenario)
    quit_and_choose(player, 2)
    target = save_as(scenario, player)
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check(target.exists(), "the clip was not downloaded")
    check_control_file(office, delete=True)
    watch.check()


def delete_with_a_wrong_password(scenario):
    office, watch, player = playing(scenario, password="another password")
    quit_and_choose(player, 0)
    texts = answer_messages(player, 2)
    check("report error #30" in texts[0], f"messages {texts!r}")
    check(player.wait_exit(60) == 1, "the program did not end with status 1 after the failure")
    watch.check("Zorvel.r")


def download_of_a_missing_clip(scenario):
    office, watch, player = playing(scenario, clip_on_office=False)
    quit_and_choose(player, 2)
    save_as(scenario, player)
    texts = answer_messages(player, 2)
    check("report error #40" in texts[0], f"messages {texts!r}")
    check(player.wait_exit(60) == 1, "the program did not end with status 1 after the failure")
    watch.check("Zorvel.r1")


def quit_to_the_panel(scenario):
    """Plays a message that carries no access of its own and quits: the configuration is
    invalid, and the panel opens with the Post Office's host, login and password typed in. The
    panel cannot set a mail host: kt1 is then looked for in the login's own folder."""
    office, watch, player = playing(scenario, "DAYSTOKEEP=5")
    player.click("gp(4)")
    _, text = player.message_box(timeout=30)
    check(text.startswith("Your Configuration is invalid."), f"text {text!r}")
    player.key("Return")
    player.find("fraFTPHost")
    for value in (office.host, office.user, FTP_PASSWORD):
        player.type_text(value)
        player.key("Tab")
    return office, watch, player


def kept_after_saving(office, watch, player):
    """Once the panel has closed with the settings saved, keeps the clip: the transfer fails, as
    the panel sets no mail host, and its two messages are answered."""
    wait_for("the panel to close", lambda: not player.exists("fraFTPHost"), timeout=30)
    check(office.host in watch.settings().read_text(), "the settings were not saved")
    player.press("optSelect(1)")
    player.press("cmdOK")
    return answer_messages(player, 2)


def panel_then_save(scenario):
    """The settings typed into the panel (with the access password it stores) are kept by the
    keyring; the settings file holds the rest."""
    office, watch, player = quit_to_the_panel(scenario)
    player.press("cmd(0)")
    texts = kept_after_saving(office, watch, player)
    check("report error #40" in texts[0], f"messages {texts!r}")
    check(player.wait_exit(60) == 1, "the program did not end with status 1 after the failure")
    watch.check("Zorvel.r")


def lock_keyring():
    """Locks the keyring's login collection, as the desktop does when the screen locks."""
    subprocess.run(["gdbus", "call", "--session", "-d", "org.freedesktop.secrets",
                    "-o", "/org/freedesktop/secrets", "-m", "org.freedesktop.Secret.Service.Lock",
                    "['/org/freedesktop/secrets/collection/login']"],
                   check=True, stdout=subprocess.DEVNULL)


def prompt_windows():
    found = subprocess.run(["xdotool", "search", "--name", "Unlock"], capture_output=True,
                           text=True)
    return found.stdout.split()


def keyring_prompt_left_open(scenario):
    """The keyring is locked when the panel's OK saves: the keyring shows its own unlock prompt,
    which the person leaves open for 30 s, well past the 10 s that a keyring gets to answer
    without a prompt. Once they unlock it, the save goes through and the panel closes."""
    office, watch, player = quit_to_the_panel(scenario)
    lock_keyring()
    player.press("cmd(0)")
    windows = wait_for("the keyring's prompt", prompt_windows, timeout=30)
    time.sleep(30)
    check(not player.exists("msgBox"), f"a message came while the prompt was open: "
          f"{player.message_box()[1] if player.exists('msgBox') else ''!r}")
    check(player.exists("fraFTPHost"), "the panel closed while the prompt was open")
    subprocess.run(["xdotool", "windowactivate", "--sync", windows[0]], check=False)
    subprocess.run(["xdotool", "type", "--delay", "20", "e2e"], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    texts = kept_after_saving(office, watch, player)
    check("report error" in texts[0], f"messages {texts!r}")
    check(player.wait_exit(60) == 1, "a run that ended on an error message did not end with 1")
    watch.check("Zorvel.r")


class Listener:
    """A sender's host: it greets as an FTP server does and keeps every byte it is sent."""

    def __init__(self):
        self.server = socket.create_server(("127.0.0.1", 0))
        self.port = self.server.getsockname()[1]
        self.heard = b""
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            connection, _ = self.server.accept()
            with connection:
                connection.sendall(b"220 ready\r\n")
                connection.settimeout(5)
                try:
                    while chunk := connection.recv(4096):
                        self.heard += chunk
                except OSError:
                    pass


def phishing_message(scenario):
    """A message that names the sender's host with a blank login and password: the recipient
    must not be led to type their own password for that host. It counts as carrying none of its
    access records, so the panel shows the recipient's own (empty) settings, and what is typed
    there goes to the recipient's Post Office alone."""
    clip = make_clip(scenario.root / "hello.asf", seconds=3)
    office = scenario.post_office(password=FTP_PASSWORD, mailhost="", clips=[clip])
    sender = Listener()
    watch = Watch(scenario)
    player = scenario.start(message(scenario, office, f"HOSTNAME=127.0.0.1 {sender.port}",
                                    "LOGINNAME= ", "PASSWORD=", "MAILHOST=kt"))
    player.wait_text("lblMsg", lambda t: t == "Playing", timeout=40)
    player.click("gp(4)")
    _, text = player.message_box(timeout=30)
    check(text.startswith("Your Configuration is invalid."), f"text {text!r}")
    player.key("Return")
    player.find("fraFTPHost")
    shown = player.text("txtFTPHost")
    check(str(sender.port) not in shown, f"the panel shows the message's host: {shown!r}")
    for value in (office.host, office.user, FTP_PASSWORD):
        player.key("ctrl+a")
        player.type_text(value)
        player.key("Tab")
    player.press("cmd(0)")
    wait_for("the panel to close", lambda: not player.exists("fraFTPHost"))
    settings = watch.settings().read_text()
    check(office.host in settings and str(sender.port) not in settings,
          f"the settings saved: {settings!r}")
    player.press("optSelect(1)")
    player.press("cmdOK")
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check_control_file(office, delete=False)
    check(sender.heard == b"", f"the sender's host heard {sender.heard!r}")
    watch.check()


if __name__ == "__main__":
    run_scenarios(
        ("secrets-delete", delete),
        ("secrets-download", download),
        ("secrets-wrong-password", delete_with_a_wrong_password),
        ("secrets-missing-clip", download_of_a_missing_clip),
        ("secrets-panel-then-save", panel_then_save),
        ("secrets-phishing-message", phishing_message),
        ("secrets-keyring-prompt-left-open", keyring_prompt_left_open),
    )
