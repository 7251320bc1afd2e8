#!/usr/bin/env bash
# Checks what the library graph cannot: the include graph inside the product's libraries.
#
# 1. No circle between modules. A module is a header and its source (Name.h, Name.cpp); a
#    source without a header of its own belongs to the module of the longest header name of
#    its folder that begins its own name (SessionSql.cpp belongs to Session), else it is a
#    module of its own; every header is a module. Module A depends on module B when
#    A's header or one of its sources includes B's header. Every circle is reported with the
#    includes that close it. A circle may stand only where scripts/module-circles.txt lists
#    it with what ties it (none is listed now): a circle not listed there fails, and so does
#    a listed one that gained or lost a module or is gone (its line is then written again or
#    struck), so the list always says what the code does.
# 2. No test door in a product library. A test door lets tests into a class's private parts:
#    the class befriends it, and it is defined only under tests/support/doors/, whose include
#    root only the test programs have. A product source may name a door in its friend
#    declaration (`friend struct SessionAccess;`) and nowhere else; it may not include a
#    header of doors/; and every type it befriends that is no door must be used by product
#    code beyond its own definition (a door kept among the product's sources is not).
#
# usage: scripts/check-modules.sh [TREE]
#   TREE: a checkout (its src/, release/, tests/support/doors/ and scripts/module-circles.txt);
#   the one this script is in by default. Exit 0: nothing found; 1: findings (printed).
set -euo pipefail
tree=${1:-$(dirname "$0")/..}
cd "$tree"
roots=(src release)
known=scripts/module-circles.txt
doors=tests/support/doors

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every product header and source, by its include path ("platform/db/Session.h").
for r in "${roots[@]}"; do
  [ -d "$r" ] || continue
  (cd "$r" && find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed "s|^\./||; s|^|$r |")
done | LC_ALL=C sort -k2 > "$work/files"

# Module edges: "from to file:line" for each include of another module's header.
awk -v list="$work/files" '
BEGIN {
  while ((getline l < list) > 0) { split(l, f, " "); root[f[2]] = f[1]; paths[++n] = f[2] }
  for (k = 1; k <= n; k++) {
    p = paths[k]; own = p; sub(/\.(h|cpp)$/, "", own)
    module = own
    if (p !~ /\.h$/ && !((own ".h") in root)) {
      # A source without a header of its own: the module of the longest header name of its
      # folder that begins its own name (SessionSql to Session), else a module of its own.
      dir = own; sub(/\/[^\/]*$/, "", dir)
      for (h in root) {
        if (h !~ /\.h$/) continue
        stem = h; sub(/\.h$/, "", stem); hdir = stem; sub(/\/[^\/]*$/, "", hdir)
        if (hdir == dir && length(stem) < length(own) && substr(own, 1, length(stem)) == stem &&
            length(stem) > length(module == own ? "" : module))
          module = stem
      }
    }
    file = root[p] "/" p; line = 0
    while ((getline text < file) > 0) {
      ++line
      if (text !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
      inc = text; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
      if (!(inc in root)) continue
      target = inc; sub(/\.h$/, "", target)
      if (target != module) print module, target, file ":" line
    }
    close(file)
  }
}' > "$work/edges"

# The circles: strongly connected parts of the module graph with more than one module
# (Tarjan), one a line, its modules sorted; the includes inside each go to circle-edges.
awk -v edgeout="$work/circle-edges" '
function visit(v,    i, w) {
  index_[v] = low[v] = ++counter; stack[++top] = v; onstack[v] = 1
  for (i = 1; i <= degree[v]; i++) {
    w = next_[v, i]
    if (!(w in index_)) { visit(w); if (low[w] < low[v]) low[v] = low[w] }
    else if (onstack[w] && index_[w] < low[v]) low[v] = index_[w]
  }
  if (low[v] == index_[v]) {
    members = ""; count = 0
    do { w = stack[top--]; onstack[w] = 0; part[w] = v; members = members " " w; ++count } while (w != v)
    if (count > 1) circles[v] = members
  }
}
{
  if (!(($1, $2) in seen)) { seen[$1, $2] = $3; next_[$1, ++degree[$1]] = $2 }
  nodes[$1] = 1; nodes[$2] = 1
}
END {
  for (v in nodes) if (!(v in index_)) visit(v)
  for (c in circles) print substr(circles[c], 2)
  for (e in seen) {
    split(e, ft, SUBSEP)
    if (part[ft[1]] == part[ft[2]] && (part[ft[1]] in circles))
      print part[ft[1]], ft[1] " -> " ft[2] " (" seen[e] ")" > edgeout
  }
}' "$work/edges" | while read -r line; do
  tr ' ' '\n' <<< "$line" | LC_ALL=C sort | paste -sd' '
done | LC_ALL=C sort > "$work/circles"
touch "$work/circle-edges"

# The listed circles, their modules sorted the same way.
if [ -f "$known" ]; then
  { grep -v '^[[:space:]]*\(#\|$\)' "$known" || true; } | while read -r line; do
    tr -s ' \t' '\n' <<< "$line" | grep -v '^$' | LC_ALL=C sort | paste -sd' '
  done | LC_ALL=C sort > "$work/known"
else
  : > "$work/known"
fi

status=0
while read -r circle; do
  [ -n "$circle" ] || continue
  if ! grep -qxF "$circle" "$work/known"; then
    status=1
    echo "A circle of modules not listed in $known: $circle"
    # The includes that close it, by the module they start from.
    for m in $circle; do
      grep -F " $m -> " "$work/circle-edges" | sed 's/^[^ ]* /    /' || true
    done | LC_ALL=C sort -u
  fi
done < "$work/circles"
while read -r circle; do
  [ -n "$circle" ] || continue
  if ! grep -qxF "$circle" "$work/circles"; then
    status=1
    echo "A circle listed in $known is no longer in the code as listed (strike or rewrite its line): $circle"
  fi
done < "$work/known"

# Test doors: the types defined under tests/support/doors/.
door_names=()
if [ -d "$doors" ]; then
  mapfile -t door_names < <(grep -hoE '^[[:space:]]*(struct|class)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*(\{|:|$)' \
    "$doors"/*.h 2>/dev/null | sed -E 's/^[[:space:]]*(struct|class)[[:space:]]+([A-Za-z0-9_]+).*/\2/' | LC_ALL=C sort -u)
fi
product=()
for r in "${roots[@]}"; do [ -d "$r" ] && product+=("$r"); done
# A declaration that names a type and nothing more: "struct X;", "friend struct X;".
declaration='[[:space:]]*(friend[[:space:]]+)?(struct|class)[[:space:]]+NAME[[:space:]]*;'
if [ ${#product[@]} -gt 0 ]; then
  if grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"doors/' "${product[@]}" \
       > "$work/door-includes"; then
    status=1
    echo "A product source includes a test door (tests/support/doors/ is for tests only):"
    sed 's/^/    /' "$work/door-includes"
  fi
  for name in "${door_names[@]}"; do
    if grep -rnw --include='*.h' --include='*.cpp' "$name" "${product[@]}" \
         | grep -vE "^[^:]*:[0-9]+:(${declaration//NAME/$name}|[[:space:]]*//)" > "$work/door-uses"; then
      status=1
      echo "A product source uses the test door $name beyond befriending it:"
      sed 's/^/    /' "$work/door-uses"
    fi
  done
  # Every other type a product class befriends must be product code that product code uses.
  grep -rhoE --include='*.h' --include='*.cpp' '^[[:space:]]*friend[[:space:]]+(struct|class)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*;' \
    "${product[@]}" | sed -E 's/.*(struct|class)[[:space:]]+([A-Za-z0-9_]+).*/\2/' | LC_ALL=C sort -u > "$work/friends" || true
  while read -r name; do
    [ -n "$name" ] || continue
    [[ " ${door_names[*]} " == *" $name "* ]] && continue
    definition="^[[:space:]]*(struct|class)[[:space:]]+$name[[:space:]]*(final[[:space:]]*)?(\{|:|$)"
    if ! grep -rhw --include='*.h' --include='*.cpp' "$name" "${product[@]}" \
         | grep -vE "^(${declaration//NAME/$name}|[[:space:]]*//)" | grep -vE "$definition" | grep . > /dev/null; then
      status=1
      echo "A product class befriends $name, which no product code uses: a test door belongs in $doors/:"
      grep -rnwE --include='*.h' --include='*.cpp' "(struct|class)[[:space:]]+$name" "${product[@]}" | sed 's/^/    /'
    fi
  done < "$work/friends"
fi

[ $status -eq 0 ] && echo "No module circle beyond those listed in $known, no test door in a product library."
exit $status
