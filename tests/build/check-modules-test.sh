#!/usr/bin/env bash
# The module check (scripts/check-modules.sh) fails on what it is there to catch. Each case
# plants a fault in a temporary copy of the tree (never in the tree itself) and expects the
# check to fail with the finding named; the copy as it is must pass, so each failure is the
# plant's.
#   tests/build/check-modules-test.sh [TREE]
set -euo pipefail
tree=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A fresh copy of what the check reads.
copy() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/tests/support" "$scratch/tree/scripts"
  cp -r "$tree/src" "$tree/release" "$scratch/tree/"
  cp -r "$tree/tests/support/doors" "$scratch/tree/tests/support/"
  cp "$tree/scripts/check-modules.sh" "$tree/scripts/module-circles.txt" "$scratch/tree/scripts/"
}

# expect <case> pass|fail [text the output must hold ...]
expect() {
  local name=$1 want=$2 status=0
  shift 2
  "$scratch/tree/scripts/check-modules.sh" "$scratch/tree" > "$scratch/out" 2>&1 || status=$?
  local ok=1
  if [ "$want" = pass ] && [ $status -ne 0 ]; then ok=0; fi
  if [ "$want" = fail ] && [ $status -ne 1 ]; then ok=0; fi
  for text in "$@"; do grep -qF -- "$text" "$scratch/out" || ok=0; done
  if [ $ok -eq 1 ]; then
    echo "ok: $name"
  else
    failures=$((failures + 1))
    echo "FAILED: $name (expected the check to $want, exit status $status, holding: $*); its output:"
    sed 's/^/    /' "$scratch/out"
  fi
}

copy
expect "the tree as it is" pass

# Two new modules in a circle, closed by a source of the second that has no header of its
# own (it belongs to PlantedB by its name).
plant_circle() {
  s=$scratch/tree/src/shared
  printf '#pragma once\n#include "shared/PlantedB.h"\n' > "$s/PlantedA.h"
  printf '#pragma once\nint plantedB();\n' > "$s/PlantedB.h"
  printf '#include "shared/PlantedB.h"\nint plantedB() { return 0; }\n' > "$s/PlantedB.cpp"
  printf '#include "shared/PlantedA.h"\nint plantedWork() { return plantedB(); }\n' > "$s/PlantedBWork.cpp"
}
copy
plant_circle
expect "a planted circle of two modules" fail "not listed" "shared/PlantedA shared/PlantedB" \
  "shared/PlantedA -> shared/PlantedB (src/shared/PlantedA.h:2)" \
  "shared/PlantedB -> shared/PlantedA (src/shared/PlantedBWork.cpp:1)"

# The same circle listed passes; a module that then joins it fails: the listed line no
# longer matches, and the grown circle is new.
copy
plant_circle
printf 'shared/PlantedB shared/PlantedA\n' >> "$scratch/tree/scripts/module-circles.txt"
expect "a planted circle that is listed" pass
printf '#pragma once\n#include "shared/PlantedA.h"\n' > "$s/PlantedC.h"
printf '#include "shared/PlantedC.h"\n' >> "$s/PlantedB.cpp"
expect "a module planted into a listed circle" fail "shared/PlantedC" "no longer in the code as listed"

# A line of the list that the code does not bear out.
copy
printf 'shared/Nowhere shared/Neither\n' >> "$scratch/tree/scripts/module-circles.txt"
expect "a listed circle the code does not have" fail "no longer in the code as listed" "shared/Neither shared/Nowhere"

# A product source that includes the test door.
copy
printf '#include "doors/SessionAccess.h"\n' > "$scratch/tree/src/shared/PlantedDoorUse.cpp"
expect "a product source including the test door" fail "includes a test door" "src/shared/PlantedDoorUse.cpp:1"

# A product source that uses the door without its header (it would declare it itself).
copy
printf 'namespace fu::db {\nstruct SessionAccess { static int parts(); };\n}\nint peek() { return fu::db::SessionAccess::parts(); }\n' \
  > "$scratch/tree/src/shared/PlantedPeek.cpp"
expect "a product source using the test door" fail "uses the test door SessionAccess" "src/shared/PlantedPeek.cpp:2" \
  "src/shared/PlantedPeek.cpp:4"

# A door kept among the product's sources: befriended, used by no product code.
copy
cat > "$scratch/tree/src/shared/PlantedCounter.h" <<'EOF'
#pragma once
class PlantedCounter {
    friend struct PlantedCounterAccess;
    int count_ = 0;
};
// For tests that read the count.
struct PlantedCounterAccess {
    static int& count(PlantedCounter& c) { return c.count_; }
};
EOF
expect "a test door defined in a product library" fail "befriends PlantedCounterAccess, which no product code uses"

if [ $failures -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case passed"
