#!/bin/bash
# Runs a command on an X server of its own (Xvfb), without a window manager, and ends the
# server afterwards; the command's exit status is the script's.
# Usage: with_display.sh COMMAND [ARGUMENT...]
# Exits 77 (skipped) when Xvfb is missing.
set -u

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIPPED: Xvfb is not installed (apt-get install xvfb)"
    exit 77
fi
work=$(mktemp -d)
xvfb_pid=""
stop() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap stop EXIT

# Xvfb picks a free display number and writes it to the descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "FAILED: Xvfb did not start"
    sed 's/^/  Xvfb: /' "$work/xvfb.log"
    exit 1
fi
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
"$@"
