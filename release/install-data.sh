#!/usr/bin/env bash
# install-data.sh <program folder>
#
# The program's folder is its default data folder. When it holds none of the four
# product databases (names compared without regard to case), the delivered ones are
# copied there from the release medium below it, so a first start goes straight to
# the login. A folder that holds any of them is left exactly as it is: nothing is
# ever overwritten.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: install-data.sh <program folder>" >&2
  exit 2
fi
folder=$1
source_dir="$folder/media/Fleet Upkeep Release/KD Initialized Data Files"
files=(KD.MDB KD_USERS.MDB KD_SANDS.MDB KD_LISTS.MDB)

if [ ! -d "$folder" ]; then
  echo "install-data.sh: no such folder: $folder" >&2
  exit 1
fi
for name in "${files[@]}"; do
  if [ -n "$(find "$folder" -maxdepth 1 -iname "$name" -print -quit)" ]; then
    exit 0  # a data folder in use: leave it alone
  fi
done
for name in "${files[@]}"; do
  if [ ! -f "$source_dir/$name" ]; then
    echo "install-data.sh: the release medium lacks $source_dir/$name" >&2
    exit 1
  fi
done

# Each file is copied under a work name in the data folder and then linked to its
# real name; the link fails rather than replace a file that appeared meanwhile.
work_files=()
cleanup() { rm -f "${work_files[@]}"; }
trap cleanup EXIT
for name in "${files[@]}"; do
  work=$(mktemp "$folder/.install-$name.XXXXXX")
  work_files+=("$work")
  cp "$source_dir/$name" "$work"
  chmod 0644 "$work"
done
for i in "${!files[@]}"; do
  ln "${work_files[$i]}" "$folder/${files[$i]}"
done
echo "Delivered databases copied into $folder"
