#!/usr/bin/env bash
# The CPU per sound (kestova-bench-sound) of the start sound and of the same sound in compressed
# forms (IMA ADPCM, mu-law, GSM 6.10), each played to a private sound server (PulseAudio with a
# null sink), to ALSA's null device with no server, and to no output at all.
#
#   bench/sound_cpu.sh [BUILD_DIR] [COUNT]
#
# BUILD_DIR is a release build (default build/bench, built as bench/run.sh builds it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
count=${2:-20}

if [ ! -f "$build/build.ninja" ]; then
    cmake --preset release -B "$build" -DKESTOVA_FIRST_FRAME_TRACE=ON >/dev/null
fi
cmake --build "$build" --target kestova-bench-sound kestova_program_files >/dev/null
driver=$build/bin/kestova-bench-sound
start_sound=$build/program/Exit.wav

work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

compress() { ffmpeg -loglevel error -nostdin -i "$start_sound" "$@"; }
compress -c:a adpcm_ima_wav "$work/ima_adpcm.wav"
compress -c:a pcm_mulaw "$work/mu_law.wav"
compress -ar 8000 -c:a gsm_ms "$work/gsm.wav"
files=("$start_sound" "$work/ima_adpcm.wav" "$work/mu_law.wav" "$work/gsm.wav")

mkdir -p "$work/pulse"
HOME=$work/pulse XDG_RUNTIME_DIR=$work/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --log-level=error --load="module-null-sink sink_name=bench" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" &
server=$!
for _ in $(seq 100); do [ -S "$work/pulse/native" ] && break; sleep 0.1; done

printf 'pcm.!default { type null }\n' >"$work/null.conf"
printf 'pcm.!default { type hw card 99 }\n' >"$work/none.conf"

run() {
    local output=$1 server_address=$2 alsa=$3
    for file in "${files[@]}"; do
        printf '%-8s %-14s ' "$output" "$(basename "$file")"
        PULSE_SERVER=$server_address ALSA_CONFIG_PATH=$alsa "$driver" "$file" "$count"
    done
}
run server "unix:$work/pulse/native" "$work/none.conf"
run device "$work/no-server" "$work/null.conf"
run none "$work/no-server" "$work/none.conf"
