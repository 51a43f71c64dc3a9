#!/usr/bin/env bash
# Runs every benchmark against the mpv command line (and curl) and prints the table and one line
# per benchmark: NAME ratio=R target=T ok|miss.
#
#   bench/run.sh [--pairs N] [--only NAME[,NAME...]]
#   bench/run.sh --only scale_late [--late-at SECONDS]   growth late in a long clip (~25 minutes)
#
# Builds the release preset first, into a folder of its own, when its program is missing or out of
# date; KESTOVA_BENCH_BUILD names another build folder. The build differs from the release build
# only in KESTOVA_FIRST_FRAME_TRACE, which the first_frame benchmark needs. Everything runs in one X
# server of its own (Xvfb, openbox, a private session bus), the same for ours and the reference.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KESTOVA_BENCH_BUILD:-build/bench}

if [ ! -f "$build/build.ninja" ]; then
    cmake --preset release -B "$build" -DKESTOVA_FIRST_FRAME_TRACE=ON >/dev/null
fi
cmake --build "$build" --target kestova-mail-player ktwtool kestova-bench-ftp-send \
    kestova-bench-qt-floor kestova-bench-stream >/dev/null

exec "$root/tests/support/with-x11.sh" /usr/bin/python3 "$root/bench/bench.py" \
    --program-dir "$root/$build/program" --bench-bin "$root/$build/bin" "$@"
