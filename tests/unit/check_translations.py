#!/usr/bin/python3
"""Keeps each translation complete and true to the sources.

Runs lupdate over the sources into a copy of each .ts file, so that a text added to or taken from
the code shows as an unfinished or vanished message, and fails, naming context and text, on a
message that is unfinished, vanished, obsolete or empty, or whose translation drops or adds a
placeholder (%1), a line break (CR, LF), a shortcut mark (&), the blanks at its end or the
space at its start (the pieces that are joined with an address or a number).

    check_translations.py LUPDATE SOURCE_LIST TS...   SOURCE_LIST: lupdate's list file
    check_translations.py --self-test                 check the checker on small .ts files
"""

import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape
from pathlib import Path

PLACEHOLDER = re.compile(r"%(\d+)")
# A single & marks the shortcut letter; && is a plain ampersand.
SHORTCUT = re.compile(r"(?<!&)&(?!&)")


def text_of(element):
    """An element's text with lupdate's <byte value="xd"/> (a CR) put back as the character."""
    if element is None:
        return None
    text = element.text or ""
    for child in element:
        if child.tag == "byte":
            value = child.get("value", "")
            text += chr(int(value[1:], 16) if value.startswith("x") else int(value))
        text += child.tail or ""
    return text


def shape(text):
    """What a translation must keep of its source."""
    return {
        "placeholders": sorted(PLACEHOLDER.findall(text)),
        "CR": text.count("\r"),
        "LF": text.count("\n"),
        "shortcuts": len(SHORTCUT.findall(text)),
        "trailing blanks": len(text) - len(text.rstrip(" ")),
    }


def problems(ts_path):
    found = []
    root = ET.parse(ts_path).getroot()
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = text_of(message.find("source"))
            translation = message.find("translation")
            where = f"{name}: {source!r}"
            kind = translation.get("type") if translation is not None else "missing"
            if kind:
                found.append(f"{where} is {kind}")
                continue
            text = text_of(translation)
            if not text:
                found.append(f"{where} has an empty translation")
                continue
            expected, got = shape(source), shape(text)
            for key in expected:
                if expected[key] != got[key]:
                    found.append(f"{where}: the translation's {key} {got[key]} differ from "
                                 f"the source's {expected[key]}")
            # A piece that follows an address or a number starts apart from it: with a blank,
            # or with a mark such as a comma.
            if source.startswith(" ") and text[:1].isalnum():
                found.append(f"{where}: the translation starts glued to what goes before")
    return found


def check(lupdate, source_list, ts_files):
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for ts in ts_files:
            copy = Path(work) / Path(ts).name
            shutil.copyfile(ts, copy)
            result = subprocess.run([lupdate, "-locations", "none", "-no-ui-lines", "-silent",
                                     f"@{source_list}", "-ts", str(copy)],
                                    capture_output=True, text=True)
            if result.returncode != 0:
                failures.append(f"{ts}: lupdate failed: {result.stderr.strip()}")
                continue
            failures += [f"{Path(ts).name}: {problem}" for problem in problems(copy)]
    return failures


def self_test():
    def xml(text):
        return escape(text).replace("\r", '<byte value="xd"/>')

    def ts(source, translation, kind=None):
        attrs = f' type="{kind}"' if kind else ""
        return (f'<?xml version="1.0"?><TS version="2.1"><context><name>C</name><message>'
                f"<source>{xml(source)}</source><translation{attrs}>{xml(translation)}"
                f"</translation></message></context></TS>")

    cases = [
        ("complete", ts("A&b %1 ", "&C %1 "), 0),
        ("line breaks kept", ts("a\r\nb", "c\r\nd"), 0),
        ("ampersand is no shortcut", ts("A && B", "A und B"), 0),
        ("unfinished", ts("Play", "", "unfinished"), 1),
        ("vanished", ts("Old", "Alt", "vanished"), 1),
        ("empty", ts("Play", ""), 1),
        ("placeholder dropped", ts("%1 days", "Tage"), 1),
        ("placeholder renumbered", ts("%1 days", "%2 Tage"), 1),
        ("CR dropped", ts("a\r\nb", "a\nb"), 1),
        ("shortcut dropped", ts("&Save", "Speichern"), 1),
        ("end blanks dropped", ts("Try again.  ", "Noch einmal."), 1),
        ("start blank dropped", ts(" and report", "und melden"), 1),
        ("start blank as a comma", ts(" and report", ", und melden"), 0),
    ]
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        path = Path(work) / "case.ts"
        for name, text, expected in cases:
            path.write_text(text)
            found = problems(path)
            if len(found) != expected:
                print(f"self-test {name}: expected {expected} problems, found {found}")
                failed += 1
    print(f"{len(cases) - failed} of {len(cases)} self-test cases passed")
    return failed == 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    failures = check(argv[1], argv[2], argv[3:])
    for failure in failures:
        print(failure)
    print(f"{len(failures)} problems in {len(argv) - 3} translation(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
