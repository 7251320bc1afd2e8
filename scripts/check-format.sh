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
status=0
while IFS= read -r -d '' file; do
  if ! "$formatter" --dry-run --Werror "$file" 2>/dev/null; then
    echo "not formatted: $file"
    status=1
  fi
done < <(find src tests benchmarks release -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
[ $status -eq 0 ] && echo "every C++ file is formatted"
exit $status
