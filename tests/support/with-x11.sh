#!/bin/sh
# Runs a command inside its own X server (Xvfb on a free display) with openbox as window manager
# and a private session bus; the exit status is the command's.
set -eu
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    sh -c 'openbox >/dev/null 2>&1 & wm=$!; sleep 0.5; "$@"; rc=$?; kill "$wm" 2>/dev/null; exit "$rc"' \
    with-x11 "$@"
