#!/usr/bin/env bash
# Fuzzes the readers of outside text: builds the fuzz targets with clang, libFuzzer and
# the address and undefined-behaviour sanitizers in build-fuzz/, then runs each target
# (or those named) for SECONDS. Inputs that crash are written into the target's corpus
# folder under tests/fuzz/corpus/, where the ordinary test run replays them.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 delimitedreader
#   scripts/fuzz.sh --replay [TARGET...]      runs every corpus input once, no fuzzing;
#                                             a memory fault or undefined behaviour fails
# Only the targets and the libraries they link are built, not the whole suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
replay=0
if [ "${1:-}" = "--replay" ]; then
  replay=1
  shift
else
  seconds=${1:-60}
  shift || true
fi
"$root/scripts/setup.sh"

build="$root/build-fuzz"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DTW_FUZZ=ON -DCMAKE_C_FLAGS="$sanitize -fsanitize=fuzzer-no-link" \
    -DCMAKE_CXX_FLAGS="$sanitize -fsanitize=fuzzer-no-link" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize"
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ls "$root/tests/fuzz/corpus")
fi
# The machine may be shared: TW_JOBS limits the build's parallel jobs (default 4).
cmake --build "$build" --target $(printf 'fuzz_%s ' "${targets[@]}") -- -j"${TW_JOBS:-4}" -l 12

if ((replay)); then
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  for t in "${targets[@]}"; do
    mapfile -t inputs < <(find "$root/tests/fuzz/corpus/$t" -type f | sort)
    echo "== $t: replaying ${#inputs[@]} inputs"
    # Named files run once each; a fault ends the target with a failing status.
    if ! "$build/tests/fuzz/fuzz_$t" "${inputs[@]}" >"$build/replay-$t.log" 2>&1; then
      cat "$build/replay-$t.log"
      echo "The corpus replay of $t failed."
      exit 1
    fi
  done
  exit 0
fi

for t in "${targets[@]}"; do
  seeds="$root/tests/fuzz/corpus/$t"
  work="$build/corpus/$t"
  mkdir -p "$work"
  echo "== $t for ${seconds}s"
  # New coverage goes to the work folder; only crashing inputs join the kept corpus.
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$seeds/crash-" "$work" "$seeds"
done
