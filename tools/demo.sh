#!/usr/bin/env bash
# Plays a sample message: makes a clip with ffmpeg and a message with ktwtool that points at it,
# then starts the player on the message. Without a display it runs under Xvfb and takes a
# screenshot of what the recipient would see.
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR}
work=$(mktemp -d -t kestova-demo.XXXXXX)
program=$build/program

ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=320x240:rate=25:duration=8" \
    -f lavfi -i "sine=frequency=440:duration=8" -c:v wmv2 -b:v 600k -c:a wmav2 -b:a 64k \
    "$work/hello.asf"
"$build/bin/ktwtool" pack -o "$work/hello.ktw" WHO=demo/sender SEQ=1 "ASR=$work/hello.asf" \
    DAYSTOKEEP=7 "MESSAGE=Hello from the Kestova demo"
echo "Sample clip:    $work/hello.asf"
echo "Sample message: $work/hello.ktw"

if [ -n "${DISPLAY:-}" ]; then
    echo "Starting the player on the message; press Quit on the player window to end it."
    "$program/kestova-mail-player" "$work/hello.ktw"
    exit 0
fi

echo "No display: running the player under Xvfb for a few seconds."
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
    "$1/kestova-mail-player" "$2/hello.ktw" & player=$!
    sleep 6
    import -window root "$2/screenshot.png" 2>/dev/null || true
    kill "$player" 2>/dev/null || true
    wait "$player" 2>/dev/null || true
' demo "$program" "$work"
echo "Screenshot:     $work/screenshot.png"
