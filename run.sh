#!/usr/bin/env bash
# The project's two commands:
#   ./run.sh test   install what is missing, build (Debug, sanitizers on; and Release with warnings
#                   as errors) and run every test
#   ./run.sh demo   install what is missing, build (Release) and play a sample message
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

packages() { grep -v '^\s*#' tools/ci/packages.txt | grep -v '^\s*$'; }

ensure_packages() {
    local missing=()
    local pkg
    for pkg in $(packages); do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null)" != installed ]; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing; install them as root with:" >&2
        echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${#missing[@]} missing Debian packages: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

build() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --parallel "$(nproc)"
}

run_tests() {
    ensure_packages
    # The production FTP servers and nginx that the Post Office tests start.
    "$root/tools/ci/test-servers.sh"
    build dev
    # Optimised code warns where debug code does not: everything is built once more as
    # Release, warnings as errors, before the tests run.
    build release-check
    ctest --preset dev "$@"
}

run_demo() {
    ensure_packages
    build release
    exec "$root/tools/demo.sh" "$root/build/release"
}

case "${1:-}" in
    test) shift; run_tests "$@" ;;
    demo) shift; run_demo "$@" ;;
    *)
        echo "usage: $0 test | demo" >&2
        exit 2
        ;;
esac
