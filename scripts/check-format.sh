#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what the pinned formatter makes of it.
# The formatter's output changes between major versions, so only the pinned one checks;
# without it the check says so and is skipped (exit 77, which ctest reports as skipped).
set -uo pipefail
cd "$(dirname "$0")/.."
pinned=14
formatter=""
for candidate in "clang-format-$pinned" clang-format; do
  if command -v "$candidate" >/dev/null &&
     "$candidate" --version 2>/dev/null | grep -q "version $pinned\."; then
    formatter=$candidate
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "clang-format $pinned is not installed: the format check is skipped."
  exit 77
fi
# One formatter run per batch of files; --dry-run --Werror names each line that differs.
report=$(find src tests benchmarks release -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
         xargs -0 -n 50 -P "$(nproc)" "$formatter" --dry-run --Werror 2>&1)
files=$(printf '%s\n' "$report" | grep -oE '^[^:]+\.(cpp|h):[0-9]+:[0-9]+: error' | cut -d: -f1 | sort -u)
if [ -n "$files" ]; then
  printf 'not formatted: %s\n' $files
  exit 1
fi
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  exit 1
fi
echo "every C++ file is formatted"
