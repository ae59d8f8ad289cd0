#!/bin/bash
# The real program in a real X server: the built executable in a program folder of its own,
# a point list named on the command line converted at start, one converted through Ctrl+O and
# the file-open dialog and one through the File menu (driven with xdotool), a close request
# from a window manager, and the settings file it leaves behind. Then a run under a file size
# limit that a GPX file exceeds, and a start without unit files: the box that reports it opens
# over the main window.
#
# Usage: end_to_end.sh <speedvane executable> <folder with mph.csv and kph.csv> <screenshot>
# Exits 77 (skipped) when Xvfb, openbox, wmctrl, xdotool or ImageMagick's import is missing.
set -u

executable=$1
unit_files=$2
screenshot=$3
readonly SKIPPED=77
readonly WAIT_SECONDS=30

for tool in Xvfb openbox wmctrl xdotool import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed (apt-get install xvfb openbox wmctrl xdotool imagemagick)"
        exit $SKIPPED
    fi
done

# Under AddressSanitizer, leaks of system libraries are not the program's.
LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS

# shellcheck source=../support/x_session.sh
source "$(cd "$(dirname "$0")/../support" && pwd)/x_session.sh"

program="$work/program"
lists="$work/lists"
mkdir -p "$program" "$lists"
cp "$executable" "$program/speedvane"
cp "$unit_files/mph.csv" "$unit_files/kph.csv" "$program/"
for name in Fixed Given "Fixed Menu"; do
    printf '%s\r\n' ';fixed cameras' '-1.5,51.5,"Camera@30","High Street"' '-1.6,51.6,Camera@50' \
        '-1.7,51.7,Camera' >"$lists/$name.csv"
done

start_display

# A file on the command line is converted as soon as the window is up.
"$program/speedvane" "$lists/Given.csv" >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_main_window "the Speedvane window"
wait_for "Given.gpx" test -s "$lists/Given.gpx"
wait_for "Given.csv.old" test -f "$lists/Given.csv.old"
grep -q '<Proximity>' "$lists/Given.gpx" || fail "Given.gpx holds no proximity distance"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5

dialog_shown() { [ -n "$(find_window '^Open$')" ]; }
dialog_gone() { [ -z "$(find_window '^Open$')" ]; }
# Ctrl+O: "Select and Convert Files".
xdotool key ctrl+o
wait_for "the file-open dialog after Ctrl+O" dialog_shown
sleep 0.5
xdotool type --delay 15 "$lists/Fixed.csv"
xdotool key Return
wait_for "Fixed.gpx" test -s "$lists/Fixed.gpx"
wait_for "Fixed.csv.old" test -f "$lists/Fixed.csv.old"
grep -q '<Proximity>' "$lists/Fixed.gpx" || fail "Fixed.gpx holds no proximity distance"
wait_for "the dialog to close" dialog_gone
sleep 0.5

# "Select and Convert Files" is the first item of the File menu, the menu bar's first title.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 12 8 click 1
sleep 0.5
xdotool key Down Return
wait_for "the file-open dialog from the menu" dialog_shown
sleep 0.5
xdotool type --delay 15 "$lists/Fixed Menu.csv"
xdotool key Return
wait_for "Fixed Menu.gpx" test -s "$lists/Fixed Menu.gpx"
sleep 0.5
import -window root "$screenshot" || fail "no screenshot"

# A close request as from the close box, sent by the window manager.
wmctrl -F -c Speedvane
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for "the program to end" program_ended
wait "$app_pid"
status=$?
app_pid=""
[ $status -eq 0 ] || fail "the program ended with status $status"

expected=$(printf 'units=mph\r\nalways=False\r\n')
[ -f "$program/settings.ini" ] || fail "no settings.ini written at close"
[ "$(cat "$program/settings.ini")" = "$expected" ] ||
    fail "settings.ini holds $(od -c "$program/settings.ini")"
# Under a file size limit (ulimit -f) that a GPX file exceeds, its write fails with an error box
# and the program goes on, instead of being ended by SIGXFSZ with its temporary file left.
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "-1.5,51.5,Camera@30,a comment that makes the GPX file grow\r\n" }' \
    >"$lists/Big.csv"
(ulimit -f 500 && exec "$program/speedvane") >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_main_window "the Speedvane window under a file size limit"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5
xdotool mousemove --window "$window" 12 8 click 1
sleep 0.5
xdotool key Down Return
wait_for "the file-open dialog" dialog_shown
sleep 0.5
xdotool type --delay 15 "$lists/Big.csv"
xdotool key Return
error_shown() {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended under the file size limit"
    [ -n "$(find_window '^An error has occured$')" ]
}
wait_for "the error box" error_shown
[ -z "$(find "$lists" -name '*.tmp')" ] || fail "a temporary file was left: $(ls -A "$lists")"
{ [ -f "$lists/Big.csv" ] && [ ! -e "$lists/Big.gpx" ]; } || fail "left: $(ls -A "$lists")"
xdotool key Return
wmctrl -F -c Speedvane
wait_for "the program to end" program_ended
wait "$app_pid"
status=$?
app_pid=""
[ $status -eq 0 ] || fail "the program ended with status $status under the file size limit"

# A start without unit files: the box about the missing table opens over the main window
# (both are captioned "Speedvane"), not on its own before the window.
bare="$work/bare"
mkdir -p "$bare"
cp "$executable" "$bare/speedvane"
"$bare/speedvane" >"$work/app.log" 2>&1 &
app_pid=$!
two_windows() {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start without unit files"
    [ "$(xdotool search --onlyvisible --name '^Speedvane$' 2>/dev/null | wc -l)" -ge 2 ]
}
wait_for "the main window and the box" two_windows
sleep 1
# Outer geometry of each window: x y width height, the window manager's frame included.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
read -r -a windows <<<"$(xdotool search --onlyvisible --name '^Speedvane$' | tr '\n' ' ')"
read -r ax ay aw ah <<<"$(geometry "${windows[0]}")"
read -r bx by bw bh <<<"$(geometry "${windows[1]}")"
# The larger is the main window; the centre of the smaller must lie inside it.
if [ $((aw * ah)) -lt $((bw * bh)) ]; then
    read -r ax ay aw ah bx by bw bh <<<"$bx $by $bw $bh $ax $ay $aw $ah"
fi
cx=$((bx + bw / 2))
cy=$((by + bh / 2))
{ [ "$cx" -ge "$ax" ] && [ "$cx" -le $((ax + aw)) ] && [ "$cy" -ge "$ay" ] && [ "$cy" -le $((ay + ah)) ]; } ||
    fail "the start-up box ($bx,$by ${bw}x$bh) is not over the main window ($ax,$ay ${aw}x$ah)"
xdotool key Return
sleep 0.5
wmctrl -F -c Speedvane
wait_for "the program without unit files to end" program_ended
wait "$app_pid"
app_pid=""

echo "PASSED: Given.csv converted at start, Fixed.csv through Ctrl+O and the dialog, Fixed Menu.csv"
echo "        through the menu; settings.ini written at close; a GPX file past the file size limit"
echo "        reported, the program going on; the start-up box over the main window"
echo "screenshot: $screenshot"
