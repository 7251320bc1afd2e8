#!/bin/sh
# Runs build/bin/fu-formshot under a real window manager (tests/tools/wm-run.sh: a
# private Xvfb display with openbox managing it), so windows get the title bar and
# borders a desktop gives them; the picture is taken once the window is framed.
#   tests/tools/wm-shot.sh <build dir> <fu-formshot arguments...>
# Exits 77 (saying why) when Xvfb or openbox is missing.
set -eu
build="$1"
shift
exec sh "$(dirname "$0")/wm-run.sh" "$build/bin/fu-formshot" --framed "$@"
