#!/usr/bin/python3
"""Keeps the folders' layers running one way.

Reads every `#include "folder/..."` of the tree's C++ files (tests included) and fails, naming the
file and line, on an include of app/ from outside app/, on an include against the layer order,
and on any cycle between folders. The build holds to the same order (each folder's library sees
and links only the folders below it); this check says where an include breaks it.

    check_layers.py ROOT        check the tree at ROOT
    check_layers.py --self-test check the checker on small trees of its own
"""

import os
import re
import sys
import tempfile

# Bottom to top: a folder may include its own files and those of the folders below it.
LAYERS = ["platform", "media", "mail", "core", "ui", "playback", "config", "postoffice", "desktop",
          "startup", "app"]
# The sender's tool stands on the message file, the settings and the Post Office alone.
TOOLS = {"tools", "platform", "mail", "config", "postoffice"}
# Tests, benchmarks and fuzzers may reach everything but the program's top.
ABOVE_ALL = set(LAYERS) - {"app"}
ALLOWED = {folder: set(LAYERS[:rank + 1]) for rank, folder in enumerate(LAYERS)}
ALLOWED["tools"] = TOOLS
for folder in ("tests", "bench", "fuzz"):
    ALLOWED[folder] = ABOVE_ALL | {folder}

SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')
SKIPPED = re.compile(r"^(build.*|\..*)$")


def includes(root):
    """(includer folder, included folder, file, line number) of every include of a folder."""
    found = []
    for top, dirs, files in os.walk(root):
        if top == root:
            dirs[:] = [d for d in dirs if not SKIPPED.match(d)]
        for name in sorted(files):
            if not SOURCE.search(name):
                continue
            path = os.path.join(top, name)
            relative = os.path.relpath(path, root)
            if os.sep not in relative:
                continue
            folder = relative.split(os.sep)[0]
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, text in enumerate(source, 1):
                    match = INCLUDE.match(text)
                    if match and os.path.isdir(os.path.join(root, match.group(1))):
                        found.append((folder, match.group(1), relative, number))
    return found


def rule_breaks(found):
    problems = []
    for folder, included, path, number in found:
        if folder == included:
            continue
        if included == "app":
            problems.append(f"{path}:{number}: includes app/ from outside app/")
        elif folder not in ALLOWED:
            problems.append(f"{path}:{number}: folder {folder}/ has no place in the layer order")
        elif included not in ALLOWED[folder]:
            problems.append(f"{path}:{number}: {folder}/ includes {included}/, against the layer"
                            " order " + " -> ".join(LAYERS))
    return problems


def cycles(found):
    """The folders' include cycles (Tarjan's strongly connected components), with the includes
    that make each."""
    edges = {}
    for folder, included, path, number in found:
        if folder != included:
            edges.setdefault(folder, {}).setdefault(included, f"{path}:{number}")
    index, low, stack, on_stack, components = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in edges.get(node, {}):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.add(member)
                if member == node:
                    break
            if len(component) > 1:
                components.append(component)

    for node in sorted(edges):
        if node not in index:
            visit(node)
    problems = []
    for component in components:
        links = [f"  {source}/ -> {target}/ at {where}"
                 for source in sorted(component)
                 for target, where in sorted(edges[source].items()) if target in component]
        problems.append("include cycle between " + ", ".join(sorted(component)) + ":\n"
                        + "\n".join(links))
    return problems


def check(root):
    found = includes(root)
    return rule_breaks(found) + cycles(found)


def self_test():
    def include(path):
        return f'#include "{path}"\n'

    cases = [
        # (files: path -> text, what the report must name, or None for a clean tree)
        ({"ui/a.cpp": include("core/run.h"), "core/run.h": "\n"}, None),
        ({"mail/a.cpp": "\n" + include("app/run.h"), "app/run.h": "\n"},
         "mail/a.cpp:2: includes app/ from outside app/"),
        ({"tests/t.cpp": include("app/x.h"), "app/x.h": "\n"},
         "tests/t.cpp:1: includes app/"),
        ({"ui/a.h": include("playback/b.h"), "playback/b.h": include("ui/a.h")},
         "ui/a.h:1: ui/ includes playback/, against the layer order"),
        ({"ui/a.h": include("playback/b.h"), "playback/b.h": include("ui/a.h")},
         "include cycle between playback, ui"),
        ({"tools/k.cpp": include("ui/w.h"), "ui/w.h": "\n"},
         "tools/k.cpp:1: tools/ includes ui/"),
        ({"extra/e.cpp": include("core/run.h"), "core/run.h": "\n"},
         "folder extra/ has no place"),
    ]
    failures = 0
    for files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                    out.write(text)
            report = "\n".join(check(root))
        if (expected is None and report) or (expected is not None and expected not in report):
            failures += 1
            print(f"self-test: expected {expected!r}, got:\n{report or '(nothing)'}")
    return 1 if failures else 0


def main(arguments):
    if arguments == ["--self-test"]:
        return self_test()
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(arguments[0])
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
