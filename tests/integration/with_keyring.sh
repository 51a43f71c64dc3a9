#!/bin/sh
# Runs a command with a home of its own, a private session bus and an unlocked gnome-keyring that
# serves the Secret Service on it; the exit status is the command's.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
HOME="$work/home"
XDG_RUNTIME_DIR="$work/run"
XDG_CONFIG_HOME="$HOME/.config"
XDG_DATA_HOME="$HOME/.local/share"
export HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No display: the keyring must never wait for a prompt.
unset DISPLAY WAYLAND_DISPLAY
status=0
dbus-run-session -- sh -c '
    printf %s keyring-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    "$@"
' with-keyring "$@" || status=$?
exit "$status"
