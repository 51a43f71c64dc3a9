#!/bin/sh
# Runs a command inside an X server of its own: Xvfb on a free display (chosen by the server
# itself, so parallel tests never race for a number), openbox as window manager and a private
# session bus. The exit status is the command's.
set -u
. "$(dirname "$0")/wait-until.sh"
state=$(mktemp -d)
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$state"
}
trap cleanup EXIT INT TERM

Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$state/display" \
    2>"$state/xvfb.log" &
xvfb=$!
wait_until "with-x11: Xvfb" "$xvfb" "$state/xvfb.log" test -s "$state/display"
DISPLAY=":$(cat "$state/display")"
export DISPLAY
openbox >"$state/openbox.log" 2>&1 &
wm=$!
# openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages the screen.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && break
    sleep 0.05
done
dbus-run-session -- "$@"
exit $?
