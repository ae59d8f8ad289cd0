#!/bin/bash
# The Windows program (speedvane.exe) under Wine in a real X server, driven with xdotool as the
# Linux window's end-to-end test is: a list named on the command line converted at start, the
# window open with no start-up box, a list picked in the file-open dialog after Ctrl+O, a
# distance typed into the grid and saved with Ctrl+S, KPH and Always Shown chosen through the
# menus' access keys, a close request from the window manager, and the settings file it leaves
# behind, byte for byte.
#
# Usage: end_to_end.sh <speedvane.exe> <folder with mph.csv and kph.csv> <screenshot> <wine prefix>
# The Wine prefix is made on first use and kept (making one takes a while).
# Exits 77 (skipped) when Wine, Xvfb, openbox, wmctrl, xdotool or ImageMagick's import is missing.
set -u

executable=$1
unit_files=$2
screenshot=$3
prefix=$4
readonly SKIPPED=77
readonly WAIT_SECONDS=60

wine=""
for candidate in wine64 wine /usr/lib/wine/wine64; do
    if command -v "$candidate" >/dev/null 2>&1; then
        wine=$(command -v "$candidate")
        break
    fi
done
if [ -z "$wine" ]; then
    echo "SKIPPED: Wine is not installed (apt-get install wine64)"
    exit $SKIPPED
fi
wineserver=""
for candidate in wineserver64 wineserver /usr/lib/wine/wineserver64; do
    if command -v "$candidate" >/dev/null 2>&1; then
        wineserver=$(command -v "$candidate")
        break
    fi
done
for tool in Xvfb openbox wmctrl xdotool import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed (apt-get install xvfb openbox wmctrl xdotool imagemagick)"
        exit $SKIPPED
    fi
done

# shellcheck source=../support/x_session.sh
source "$(cd "$(dirname "$0")/../support" && pwd)/x_session.sh"

export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko installer questions while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() {
    [ -n "$wineserver" ] && "$wineserver" -k 2>/dev/null
    cleanup
}
trap stop_wine EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init >"$work/wineboot.log" 2>&1 ||
        { sed 's/^/  wineboot: /' "$work/wineboot.log"; fail "no Wine prefix in $WINEPREFIX"; }
    [ -n "$wineserver" ] && "$wineserver" -w
fi

program="$work/program"
lists="$work/lists"
mkdir -p "$program" "$lists"
cp "$executable" "$program/speedvane.exe"
cp "$unit_files/mph.csv" "$unit_files/kph.csv" "$program/"
for name in Fixed Given; do
    printf '%s\r\n' ';fixed cameras' '-1.5,51.5,"Camera@30","High Street"' '-1.6,51.6,Camera@50' \
        '-1.7,51.7,Camera' >"$lists/$name.csv"
done
# Wine shows the Linux root as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

start_display

# A file on the command line is converted as soon as the window is up.
(cd "$program" && exec "$wine" "$program/speedvane.exe" "$(windows_path "$lists/Given.csv")") \
    >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_main_window "the Speedvane window"
wait_for "Given.gpx" test -s "$lists/Given.gpx"
wait_for "Given.csv.old" test -f "$lists/Given.csv.old"
grep -q '<Proximity>' "$lists/Given.gpx" || fail "Given.gpx holds no proximity distance"
# No box at start: with the unit files in place, the main window is the program's only window.
sleep 1
[ "$(xdotool search --onlyvisible --name '^Speedvane$' | wc -l)" -eq 1 ] ||
    fail "a box opened at start beside the main window"
[ -z "$(find_window '^An error has occured$')" ] || fail "an error box opened at start"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5

dialog_shown() { [ -n "$(find_window '^Open$')" ]; }
dialog_gone() { [ -z "$(find_window '^Open$')" ]; }
# Ctrl+O: "Select and Convert Files"; the dialog's file name box has the focus.
xdotool key ctrl+o
wait_for "the file-open dialog after Ctrl+O" dialog_shown
sleep 1
xdotool type --delay 20 "$(windows_path "$lists/Fixed.csv")"
xdotool key Return
wait_for "Fixed.gpx" test -s "$lists/Fixed.gpx"
wait_for "Fixed.csv.old" test -f "$lists/Fixed.csv.old"
grep -q '<Proximity>' "$lists/Fixed.gpx" || fail "Fixed.gpx holds no proximity distance"
wait_for "the dialog to close" dialog_gone
sleep 1

# The grid has the focus, its current cell the first row's type: two steps right reach the
# distance. "5" makes the 5 mph row's 110 ft 1105 ft, and its time 1105 ft at 5 mph: 151 s.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5
xdotool key Right Right 5
sleep 0.5
import -window root "$screenshot" || fail "no screenshot"
question_shown() { [ "$(xdotool search --onlyvisible --name '^Speedvane$' | wc -l)" -ge 2 ]; }
question_gone() { [ "$(xdotool search --onlyvisible --name '^Speedvane$' | wc -l)" -eq 1 ]; }
# Ctrl+S: "Save Values" asks first; Yes is the default button.
xdotool key ctrl+s
wait_for "the Save Values question" question_shown
sleep 0.5
xdotool key Return
wait_for "the question to close" question_gone
first_row=$(head -n1 "$program/mph.csv")
[ "$first_row" = $'"Fixed","5","1105","151"\r' ] ||
    fail "mph.csv begins with $(head -n1 "$program/mph.csv" | od -c)"
[ "$(sed -n 2p "$program/mph.csv")" = "$(sed -n 2p "$unit_files/mph.csv")" ] ||
    fail "Save Values changed the second row of mph.csv"

# The menus by their access keys: Units > KPH (no unsaved edits, so no question), then
# Alert Type > Always Shown.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5
xdotool key alt+u
sleep 0.5
xdotool key k
sleep 0.5
xdotool key alt+a
sleep 0.5
xdotool key a
sleep 0.5

# A close request as from the close box, sent by the window manager.
wmctrl -F -c Speedvane
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for "the program to end" program_ended
wait "$app_pid"
status=$?
app_pid=""
[ $status -eq 0 ] || fail "the program ended with status $status"

[ -f "$program/settings.ini" ] || fail "no settings.ini written at close"
printf 'units=kph\r\nalways=True\r\n' >"$work/expected-settings.ini"
cmp -s "$work/expected-settings.ini" "$program/settings.ini" ||
    fail "settings.ini holds $(od -c "$program/settings.ini")"

echo "PASSED: under Wine, Given.csv converted at start with no start-up box, Fixed.csv through"
echo "        Ctrl+O and the file dialog, a distance typed and saved with Ctrl+S, KPH and Always"
echo "        Shown chosen by access keys; settings.ini written at close"
echo "screenshot: $screenshot"
