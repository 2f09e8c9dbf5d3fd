#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (widget tests offscreen; the
# mail servers start once for the run and stop after it). Then every fuzz corpus is
# replayed once through the fuzz targets built with the address and undefined-behaviour
# sanitizers (build-fuzz/, clang): an input that once crashed a reader stays a failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
"$here/build.sh"
(
  cd "$here/../build"
  export QT_QPA_PLATFORM=offscreen
  ctest --output-on-failure -j"$(nproc)" "$@"
)
TW_JOBS="${TW_JOBS:-$(nproc)}" "$here/fuzz.sh" --replay
