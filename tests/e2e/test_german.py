#!/usr/bin/python3
"""The program in German, as a user with a German desktop meets it (LANG=de_DE.UTF-8): the player
window, the Transport Complete dialog, the message boxes and Qt's own Open dialog speak German,
the road of the message works as in English; under LANG=C the same dialog stays English."""
import subprocess
import sys

from harness import (accessible_nodes, check, check_control_file, make_clip, pack, run_scenarios,
                     wait_for)

GERMAN = {"LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8", "LANGUAGE": ""}
C = {"LANG": "C", "LC_ALL": "C", "LANGUAGE": ""}


def names(node, role):
    return [n.name for n in accessible_nodes(node) if n.getRoleName() == role and n.name]


def play_in_german(scenario, office, *records):
    message = pack(scenario.root / "hallo.ktw", "WHO=demo/anna", "SEQ=7",
                   f"ASR={office.url('hallo.asf')}", *records)
    player = scenario.start_args(str(message), **GERMAN)
    player.wait_text("lblMsg", lambda t: t in ("Puffert", "Spielt"))
    player.wait_text("lblMsg", lambda t: t == "Spielt")
    scenario.screenshot("playing")
    for button, name in (("gp(0)", "Von vorn abspielen"), ("gp(2)", "Pause"),
                         ("gp(4)", "Beenden"), ("gp(5)", "Info")):
        check(player.find(button).name == name, f"{button} is named {player.find(button).name!r}")
    player.click("gp(4)")
    return message, player


def transport_complete(scenario):
    clip = make_clip(scenario.root / "hallo.asf", seconds=3)
    office = scenario.post_office(clips=[clip])
    message, player = play_in_german(scenario, office, *office.access_records(), "DAYSTOKEEP=14",
                                     "CANDOWNLOAD=True")
    dialog = player.find("frmASFdelete", timeout=30)
    scenario.screenshot("transport-complete")
    check(dialog.name == "Kestova Mail – Übertragung abgeschlossen", f"title {dialog.name!r}")
    check(player.text("Label2") == "Sie haben eine Kestova-Mail angesehen.  Bitte wählen Sie "
          "eine Möglichkeit:", f"label {player.text('Label2')!r}")
    options = [player.find(f"optSelect({i})").name for i in range(3)]
    check(options == ["Mail löschen.", "Kestova-Mail 14 Tage speichern.",
                      "Herunterladen, dann löschen."], f"options {options}")
    check(player.find("cmdOK").name == "OK", f"OK is named {player.find('cmdOK').name!r}")
    # The control file is the Post Office's data: the same in every language.
    player.press("optSelect(0)")
    player.press("cmdOK")
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check(not message.exists(), "the message file is still there")
    check_control_file(office, delete=True)


def message_boxes(scenario):
    clip = make_clip(scenario.root / "hallo.asf", seconds=3)
    office = scenario.post_office(clips=[clip], mailhost="")
    _, player = play_in_german(scenario, office)
    title, text = player.message_box(timeout=30)
    scenario.screenshot("invalid-configuration")
    check(title == "Kestova Mail Player", f"title {title!r}")
    check(text == "Ihre Konfiguration ist ungültig.  Klicken Sie auf OK, um die Konfiguration "
          "zu aktualisieren.", f"text {text!r}")
    player.key("Return")
    panel = player.find("fraFTPHost")
    scenario.screenshot("configuration-panel")
    labels = names(panel, "label")
    check({"Hostname:", "Benutzer:", "Passwort:", "Mail-Host:"} <= set(labels), f"labels {labels}")
    check(player.find("cmd(1)").name == "Abbrechen", f"Cancel is {player.find('cmd(1)').name!r}")
    player.press("cmd(1)")
    wait_for("the panel to close", lambda: not player.exists("fraFTPHost"))
    # With no Post Office configured the upload fails: the box of the error, then the action's.
    player.press("optSelect(0)")
    player.press("cmdOK")
    title, text = player.message_box(timeout=30)
    scenario.screenshot("upload-failed")
    check(title == "Kestova Mail", f"title {title!r}")
    check(text.startswith("Kestova Mail meldet, dass das Post Office belegt oder nicht verfügbar "
                          "ist.  Bitte versuchen Sie es noch einmal.  Wenn das Problem"),
          f"text {text!r}")
    check(", nennen Sie den Fehler Nr. 100 und hängen Sie die Datei an: " in text, f"text {text!r}")
    player.key("Return")
    wait_for("the next box", lambda: player.message_box(timeout=5)[1] != text)
    title, text = player.message_box()
    check((title, text) == ("Kestova  Mail Player", "Die Mail-Datei konnte nicht gelöscht werden"),
          f"box {title!r}: {text!r}")
    player.key("Return")
    check(player.wait_exit(60) == 1, "a run that ended on an error message did not end with 1")
    check(office.control_files() == [], "something reached the Post Office")


def open_dialog(environment, buttons, look_in, filter_name, missing_text):
    def scenario_body(scenario):
        player = scenario.start_args(**environment)
        dialog = player.find("cmdialog")
        scenario.screenshot("open-dialog")
        shown = names(dialog, "push button")
        check(set(buttons) <= set(shown), f"buttons {shown}")
        labels = names(dialog, "label")
        check(look_in in labels, f"labels {labels}")
        everything = [n.name for n in accessible_nodes(dialog) if n.name]
        check(filter_name in everything, f"the filter is not {filter_name!r}")
        player.type_text(str(scenario.root / "keine Nachricht.ktw"))
        player.key("Return")
        title, text = player.message_box()
        check((title, text) == ("Kestova Mail Player", missing_text), f"box {title!r}: {text!r}")
        player.key("Return")
        wait_for("the Open dialog again",
                 lambda: not player.exists("msgBox") and player.exists("cmdialog"))
        player.key("Escape")
        check(player.wait_exit() == 0, "cancelling the Open dialog did not end the program")
    return scenario_body


def german_locale_missing():
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()
    return "de_de.utf8" not in listed.split()


if __name__ == "__main__":
    if german_locale_missing():
        print("SKIP: the de_DE.UTF-8 locale is not generated (tools/ci/test-servers.sh does it)")
        sys.exit(77)
    run_scenarios(
        ("transport-complete-de", transport_complete),
        ("message-boxes-de", message_boxes),
        ("open-dialog-de", open_dialog(
            GERMAN, ["Öffnen", "Abbrechen"], "Suchen in:", "Kestova-Mail (.ktw)",
            "Die gewählte Datei existiert nicht.  Bitte wählen Sie eine andere Datei.")),
        ("open-dialog-c", open_dialog(
            C, ["Open", "Cancel"], "Look in:", "Kestova Mail (.ktw)",
            "The filename you selected does not exist.  Please select another file.")),
    )
