#!/usr/bin/env bash
# Installs what building, running and testing Fleet Upkeep needs, and only what is missing.
# Works as root on a fresh Debian machine; elsewhere it uses sudo when there is one.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  # windows, printing, images, settings
  qt6-base-dev libgl-dev
  # embedded database engine and its command-line tool
  libsqlite3-dev sqlite3
  # password hash and protected secrets
  libsodium-dev
  # the suite's database server client (SQL Server settings test)
  freetds-dev
  # scanner
  libsane-dev sane-utils
  # Windows metafiles for photographs
  libwmf-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # window screenshots, and window placement tested under a real window manager
  xvfb xauth openbox
  # reports: PDF text for the output tests, a CUPS scheduler and PDF queue for printing
  poppler-utils cups cups-client printer-driver-cups-pdf
  # printing hands its jobs to CUPS through libcups, to hear whether CUPS took them (Qt's
  # print support keeps CUPS's answer to itself)
  libcups2-dev
  # fuzzing: clang and its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # the code style check runs this formatter version (its output changes between versions)
  clang-format-14
  # fonts for offscreen and Xvfb rendering
  fonts-dejavu-core
  # the URW base fonts: libwmf draws metafile text with them (only a recommendation of
  # its package), and the windows' font (Nimbus Sans) is one of them
  fonts-urw-base35
  # opening a text file in the desktop's editor and a mail with an attachment; xdg-utils
  # tells a text file by the type `file` gives it (where no desktop of its own answers)
  xdg-utils file
)
# Recommendations are not installed (apt-get --no-install-recommends below): whatever
# the program or its tests need is named above. scripts/list-recommends.sh lists the
# recommendations of everything this list pulls in, to check it against.

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
