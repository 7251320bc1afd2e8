#!/bin/sh
# Saves a PNG of one window of the program as a real X server draws it.
#   tests/tools/xvfb-shot.sh [window class] [out.png] [build dir] [data folder] [list row]
# A report definition (a file ending in .rpt) in place of the window class shows the
# report engine's preview window of it on the data folder's KD.MDB.
# Runs build/bin/fu-formshot under a private Xvfb display (xvfb-run -a) at 1024x768.
set -eu
form="${1:-frmKitShowcase}"
out="${2:-${form}.png}"
here="$(cd "$(dirname "$0")" && pwd)"
build="${3:-$here/../../build}"
data="${4:-}"
row="${5:-0}"
tool="$build/bin/fu-formshot"
if [ ! -x "$tool" ]; then
    echo "build the tool first: cmake --build $build --target fu-formshot" >&2
    exit 2
fi
case "$out" in /*) ;; *) out="$(pwd)/$out" ;; esac
what="--form"
case "$form" in *.rpt) what="--report" ;; esac
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1024x768x24" "$tool" "$what" "$form" --out "$out" ${data:+--data "$data"} --row "$row"
