#!/usr/bin/env bash
# Builds the engine, its SQL translator and the formatters (platform/system and
# platform/db) with AddressSanitizer and UndefinedBehaviorSanitizer in a build of their
# own, and runs their tests there. Any sanitizer finding fails the run.
#   scripts/sanitize.sh [--build DIR] [--filter GTEST_FILTER]
# The test command runs it (sanitize.EngineTranslatorFormatters). Exit 77: skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-sanitize
filter='*'
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --filter) filter="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
targets=(test_platform_system test_platform_db)

cxx=${CXX:-c++}
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main() { return 0; }\n' > "$probe/p.cpp"
if ! "$cxx" -fsanitize=address,undefined "$probe/p.cpp" -o "$probe/p" 2>"$probe/err"; then
  echo "SKIPPED: $cxx cannot build with -fsanitize=address,undefined here: $(head -1 "$probe/err")"
  exit 77
fi
if ! "$probe/p" 2>"$probe/err"; then
  echo "SKIPPED: a program built with the sanitizers does not run here: $(head -1 "$probe/err")"
  exit 77
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/build.ninja" ]; then
  # -O1 keeps the instrumented build and its runs quick; -g1 (line tables only) still gives
  # every frame of a report its file and line, at a quarter less compile time than -g.
  # Benchmarks are not built.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DFU_SANITIZE=ON -DFU_BUILD_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
fi
jobs=${FU_SANITIZE_JOBS:-$(nproc)}
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for t in "${targets[@]}"; do
  exe=$(find "$build/tests" -maxdepth 2 -type f -name "$t" -perm -u+x | head -1)
  echo "== $t (sanitizers: address, undefined)"
  if ! "$exe" --gtest_filter="$filter" --gtest_brief=1; then
    echo "FAILED: $t (a failing test or a sanitizer report above)"
    status=1
  fi
done
exit $status
