#!/usr/bin/env bash
# Lists what the packages of install-deps.sh, and every package they depend on, only
# recommend, with the packages recommending it; those installed here are marked, since a
# fresh machine (recommendations off) will not have them. A runtime need among them
# belongs in install-deps.sh by name. Reads the local package index only.
set -euo pipefail
cd "$(dirname "$0")"
mapfile -t packages < <(./install-deps.sh --list)
mapfile -t closure < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances "${packages[@]}" 2>/dev/null | grep -v '^[ <]' | sort -u)
apt-cache depends --no-depends --no-pre-depends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances "${closure[@]}" 2>/dev/null |
  awk '/^[^ ]/ { from = $1 } /Recommends:/ { print $2, from }' | sort -u |
  awk '{ by[$1] = by[$1] " " $2 } END { for (r in by) print r ":" by[r] }' | sort |
  while IFS=: read -r recommended by; do
    named=" "
    printf '%s\n' "${packages[@]}" | grep -qx -- "$recommended" && named=" (named in install-deps.sh)"
    state="missing on a fresh machine"
    dpkg-query -W -f='${Status}' "$recommended" 2>/dev/null | grep -q "install ok installed" && state="installed here"
    echo "$recommended [$state]$named <-$by"
  done
