#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (widget tests offscreen; the
# mail servers start once for the run and stop after it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
"$here/build.sh"
cd "$here/../build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j"$(nproc)" "$@"
