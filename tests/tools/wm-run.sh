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
# openbox with its defaults, and no session of the desktop around it. It runs its
# start-up command once it manages the display: a window mapped before that is taken over
# half-way (reparented while Qt waits for its first expose), which no desktop user meets.
HOME="$work" openbox --sm-disable --startup "touch '$work/ready'" >/dev/null 2>&1 &
wm=$!
tries=0
until [ -e "$work/ready" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "openbox did not start" >&2
        exit 77
    fi
    sleep 0.1
done
# The command may stop and continue the window manager (a desktop that does not answer
# for a while): its process number.
FU_WINDOW_MANAGER_PID=$wm QT_QPA_PLATFORM=xcb "$@"
