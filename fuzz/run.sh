#!/usr/bin/env bash
# Builds a fuzzer with clang 14 (libFuzzer, ASan, UBSan) in a build of its own, makes its seed
# corpus and fuzzes for SECONDS (0: no time limit). TARGET is fuzz_mail_file (the default, seeded
# by ktwtool), fuzz_transcript or fuzz_ftp_script. Further arguments go to libFuzzer, e.g.
# -runs=10000000, or -jobs=8 -workers=8 for parallel jobs (each job takes -runs for itself). Ends
# with the line "fuzz: N executions, C crashes", N summed over all jobs, and exits non-zero when
# the fuzzer found a crash.
#   fuzz/run.sh [--target TARGET] SECONDS [LIBFUZZER-OPTION ...]
# KESTOVA_FUZZ_BUILD names the build folder, KESTOVA_FUZZ_BUILD_JOBS the number of compile jobs.
set -euo pipefail
target=fuzz_mail_file
if [ "${1:-}" = --target ]; then
    target=${2:?usage: fuzz/run.sh [--target TARGET] SECONDS [LIBFUZZER-OPTION ...]}
    shift 2
fi
seconds=${1:?usage: fuzz/run.sh [--target TARGET] SECONDS [LIBFUZZER-OPTION ...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
# Under ctest the fuzz build lives inside the test's own build tree.
build=${KESTOVA_FUZZ_BUILD:-${KESTOVA_BINARY_DIR:+$KESTOVA_BINARY_DIR/fuzz-clang}}
build=${build:-$root/build/fuzz-clang}

# Debug keeps the library assertions (_GLIBCXX_ASSERTIONS); -O1 keeps the fuzzer fast enough.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_CXX_COMPILER=clang++-14 -DKESTOVA_FUZZ=ON -DKESTOVA_SANITIZE=ON -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build "$build" --target "$target" ktwtool \
    --parallel "${KESTOVA_FUZZ_BUILD_JOBS:-$(nproc)}"

# Each target keeps its own corpus, crashes and logs; fuzz_mail_file's lie where they always did.
out=$build
[ "$target" = fuzz_mail_file ] || out=$build/$target
seeds=$out/seeds
corpus=$out/corpus
artifacts=$out/artifacts
logs=$out/logs
rm -rf "$seeds" "$artifacts" "$logs"
mkdir -p "$seeds" "$corpus" "$artifacts" "$logs"
case $target in
fuzz_mail_file)
    "$here/seeds.sh" "$build/bin/ktwtool" "$seeds"
    options=(-max_len=40000 -dict="$here/mail.dict")
    ;;
fuzz_transcript)
    # A transcript as the batch file writes one, and the verdict lines alone.
    printf '%s\n' 'zorvelftp.bat: send by curl, TLS auto' '< 220 ready.' '> USER postman' \
        '> PASS (not shown)' '< 226 Transfer complete.' '' 'Transfer complete.' >"$seeds/success"
    printf 'Login failed.\r\nFile not found.\nUnknown host.\rInvalid command.\n' >"$seeds/phrases"
    options=(-max_len=8192)
    ;;
fuzz_ftp_script)
    # The fields host, login, password, mail folder, clip name and local path, each ended by a
    # backslash and one other byte, as the fuzzer's data provider splits them.
    printf '%s' 'po.example 21\;postman\;s3cr3t\;mail\;clip.asf\;/home/r/dl/.kestova-ab' \
        >"$seeds/plain"
    printf '%s' 'h\;\;p "q\;\;my "clip".asf\;/home/r/pro"g/a\\\\b c/.kestova-ab' >"$seeds/quotes"
    options=(-max_len=4096)
    ;;
*) echo "fuzz/run.sh: no fuzz target $target" >&2 && exit 2 ;;
esac

export ASAN_OPTIONS=detect_leaks=1:detect_odr_violation=0
export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The fuzzer's program folder is a temporary folder, in memory where there is one: every input
# writes and replaces files there.
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=$build
work=$(mktemp -d "$shm/kestova-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
# Parallel jobs write their logs (fuzz-JOB.log) into the current folder.
cd "$logs"
set +e
"$build/bin/$target" -max_total_time="$seconds" -timeout=10 "${options[@]}" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" \
    "$corpus" "$seeds" 2>&1 | tee "$out/fuzz.log"
status=${PIPESTATUS[0]}
set -e

# With parallel jobs the main log repeats each job's log, so count the jobs' own logs then.
shopt -s nullglob
job_logs=("$logs"/fuzz-*.log)
[ ${#job_logs[@]} -eq 0 ] && job_logs=("$out/fuzz.log")
executions=$(cat "${job_logs[@]}" \
    | awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }')
crashes=$(find "$artifacts" -type f | wc -l)
echo "fuzz: $executions executions, $crashes crashes"
if [ "$crashes" -ne 0 ]; then
    find "$artifacts" -type f
    exit 1
fi
exit "$status"
