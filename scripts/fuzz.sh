#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build of their own and runs each one over
# its seed corpus (tests/fuzz/<target>/) for a fixed number of runs.
#   scripts/fuzz.sh [--runs N] [--build DIR] [target ...]
# The test command runs it briefly; run it by hand with a large --runs for a longer search.
# New inputs found go to a scratch folder, never into the seed corpus. Exit 77: skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=20000
build=build-fuzz
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_formula fuzz_definition fuzz_translator fuzz_number fuzz_typed_date fuzz_format)

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "SKIPPED: clang is not installed (packages clang, libclang-rt-14-dev)"
  exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>"$probe/err"; then
  echo "SKIPPED: clang cannot build a fuzzer here (package libclang-rt-14-dev): $(head -1 "$probe/err")"
  exit 77
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DFU_FUZZ=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target "${targets[@]}"

status=0
for t in "${targets[@]}"; do
  scratch="$probe/$t"
  mkdir -p "$scratch"
  echo "== $t: $runs runs over tests/fuzz/$t"
  if ! "$build/bin/$t" -runs="$runs" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$probe/" "$scratch" "tests/fuzz/$t"; then
    echo "FAILED: $t (crash, hang or sanitizer report above)"
    for a in "$probe"/crash-* "$probe"/timeout-* "$probe"/leak-* "$probe"/oom-*; do
      [ -e "$a" ] && { mkdir -p "$build/artifacts"; cp "$a" "$build/artifacts/"; echo "input kept: $build/artifacts/$(basename "$a")"; }
    done
    status=1
  fi
done
exit $status
