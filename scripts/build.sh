#!/usr/bin/env bash
# Configures (once) and builds everything (program, release builder, tests, benchmarks),
# or only the targets named:
#   scripts/build.sh [target ...]      e.g. scripts/build.sh program   (what ./run.sh needs)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FU_BUILD_DIR:-build}
werror=${FU_WERROR:-OFF}
# Debug information: full unless FU_DEBUG_INFO=lines (CI: file and line of every frame only).
debuginfo=${FU_DEBUG_INFO:-full}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFU_WERROR="$werror" \
    -DFU_DEBUG_INFO="$debuginfo" >/dev/null
else
  cmake "$build_dir" -DFU_WERROR="$werror" -DFU_DEBUG_INFO="$debuginfo" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
