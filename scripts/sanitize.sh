#!/usr/bin/env bash
# Builds the whole project with the address and undefined-behaviour sanitizers in
# build-asan/ and runs every test there (the mail servers' fixture included). A memory
# fault, a leak or undefined behaviour stops the test that met it with a report.
#   scripts/sanitize.sh [ctest arguments...]      e.g. scripts/sanitize.sh -R webleadparser
# TW_JOBS limits the build's parallel jobs (default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build-asan"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
    -DTW_CHECK_HEADERS=OFF  # the ordinary build compiles each header alone already
fi
cmake --build "$build" -- -j"${TW_JOBS:-4}" -l 12

# Memory still allocated when a test process ends and reachable from nowhere fails it
# too (leak checking); what Qt and the system libraries keep for the process's life is
# still reachable and not reported.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"${TW_JOBS:-4}" "$@"
