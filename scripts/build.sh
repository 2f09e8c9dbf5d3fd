#!/usr/bin/env bash
# Configures (once) and builds into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# Nothing changed, nothing done: each library is made in its own folder's CMakeLists.txt
# with its .ui files among its sources, so a merge that brings a window changes a file
# automoc/autouic depend on, and they run again by themselves.
cmake --build "$build"
