#!/bin/sh
# Runs a command on a private Xvfb display (1024x768) with openbox managing it, so the
# windows it opens get the title bar and borders a desktop gives them; exits with the
# command's status.
#   tests/tools/wm-run.sh <command> [arguments...]
# Exits 77 (saying why) when Xvfb or openbox is missing.
set -eu
for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed" >&2
        exit 77
    fi
done
work="$(mktemp -d)"
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# Xvfb writes the number of the display it found free once it accepts connections.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
read -r number <"$work/display"
export DISPLAY=":$number"
# openbox with its defaults, and no session of the desktop around it.
HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager owns the display once it has set its check window.
tries=0
until command -v xprop >/dev/null 2>&1 && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do
    tries=$((tries + 1))
    [ "$tries" -gt 50 ] && break
    sleep 0.1
done
QT_QPA_PLATFORM=xcb "$@"
