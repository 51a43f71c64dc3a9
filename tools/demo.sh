#!/usr/bin/env bash
# Runs the demo on a built tree: tools/demo.sh BUILD_DIR
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$0")/demo.py" "${1:?usage: demo.sh BUILD_DIR}"
