#!/bin/sh
# Runs a command inside a Wayland session of its own, as GNOME and KDE give one: a headless
# Weston with XWayland (Weston picks the X display number itself and says which), a private
# runtime folder and session bus. WAYLAND_DISPLAY, DISPLAY and XDG_SESSION_TYPE are set for the
# command; the exit status is the command's.
set -u
. "$(dirname "$0")/wait-until.sh"
runtime=$(mktemp -d)
chmod 700 "$runtime"
cleanup() {
    [ -n "${compositor:-}" ] && kill "$compositor" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT INT TERM

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --xwayland --socket=wayland-test \
    --width=1280 --height=1024 --idle-time=0 >"$runtime/weston.log" 2>&1 &
compositor=$!
wait_until "with-weston: Weston" "$compositor" "$runtime/weston.log" \
    grep -q 'xserver listening on display' "$runtime/weston.log"
DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$runtime/weston.log")
XDG_RUNTIME_DIR=$runtime
# A full path: the command may well have a runtime folder of its own.
WAYLAND_DISPLAY=$runtime/wayland-test
XDG_SESSION_TYPE=wayland
export DISPLAY XDG_RUNTIME_DIR WAYLAND_DISPLAY XDG_SESSION_TYPE
unset QT_QPA_PLATFORM
dbus-run-session -- "$@"
exit $?
