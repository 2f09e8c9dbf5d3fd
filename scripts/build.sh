#!/usr/bin/env bash
# Configures (once) and builds into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# Automoc/autouic decide from a timestamp and a parse cache whether to run again, and can
# miss a .ui file that arrives with a merge ("ui_*.h: No such file"); a fresh run costs
# seconds.
find "$build" \( -path '*_autogen/timestamp' -o -path '*_autogen.dir/ParseCache.txt' \) -delete
cmake --build "$build"
