#!/usr/bin/env bash
# Runs every benchmark against the mpv command line (and curl) and prints the table and one line
# per benchmark: NAME ratio=R target=T ok|miss.
#
#   bench/run.sh [--pairs N] [--only NAME[,NAME...]]
#
# Builds the release preset first when its program is missing or out of date; KESTOVA_BENCH_BUILD
# names another build folder (configured with the release preset). Everything runs in one X
# server of its own (Xvfb, openbox, a private session bus), the same for ours and the reference.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KESTOVA_BENCH_BUILD:-build/release}

if [ ! -f "$build/build.ninja" ]; then
    cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" --target kestova-mail-player kestova-bench-ftp-send kestova-bench-qt-floor >/dev/null

exec "$root/tests/support/with-x11.sh" /usr/bin/python3 "$root/bench/bench.py" \
    --program-dir "$root/$build/program" --bench-bin "$root/$build/bin" "$@"
