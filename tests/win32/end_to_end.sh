#!/bin/bash
# The Windows program (speedvane.exe) under Wine in a real X server, driven with xdotool as the
# Linux window's end-to-end test is. Scenarios, each with a program folder of its own:
#   given and dialog: a list named on the command line converted at start, with no start-up
#     box; one picked in the file-open dialog after Ctrl+O, then two at once; a distance typed
#     into the grid and
#     saved with Ctrl+S; KPH and Always Shown chosen by the menus' access keys; a close from
#     the window manager, and settings.ini byte for byte;
#   unsaved edits: the close question answered No keeps the window and still writes
#     settings.ini, answered Yes ends the program;
#   error box: a list that cannot be converted is reported in the conversion's error box and
#     left as it was;
#   live during a run: a long list shows its progress in the caption, and the About box opens
#     from the menu in the middle of the run;
#   one and a half times the density: at 144 dots per inch the window is laid out at 150 %.
#
# Usage: end_to_end.sh <speedvane.exe> <folder with mph.csv and kph.csv> <screenshot> <wine prefix>
# The screenshot at 144 dots per inch goes beside the first, with "-150" before its extension.
# The Wine prefix is made on first use and kept (making one takes a while).
# Fails when Wine, Xvfb, openbox, wmctrl, xdotool, xwininfo or ImageMagick's import is missing.
set -u

executable=$1
unit_files=$2
screenshot=$3
prefix=$4
readonly WAIT_SECONDS=60

find_tool() {
    local candidate
    for candidate in "$@"; do
        if command -v "$candidate" >/dev/null 2>&1; then
            command -v "$candidate"
            return 0
        fi
    done
    return 1
}
wine=$(find_tool wine64 wine /usr/lib/wine/wine64) ||
    { echo "FAILED: Wine is not installed (apt-get install wine64)"; exit 1; }
wineserver=$(find_tool wineserver64 wineserver /usr/lib/wine/wineserver64) ||
    { echo "FAILED: Wine's server is not installed (apt-get install wine64)"; exit 1; }
for tool in Xvfb openbox wmctrl xdotool xwininfo import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAILED: $tool is not installed (apt-get install xvfb openbox wmctrl xdotool x11-utils imagemagick)"
        exit 1
    fi
done

# shellcheck source=../support/x_session.sh
source "$(cd "$(dirname "$0")/../support" && pwd)/x_session.sh"

export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko installer questions while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() {
    "$wineserver" -k 2>/dev/null
    cleanup
}
trap stop_wine EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init >"$work/wineboot.log" 2>&1 ||
        { sed 's/^/  wineboot: /' "$work/wineboot.log"; fail "no Wine prefix in $WINEPREFIX"; }
    "$wineserver" -w
fi
# The density every scenario but the last runs at: 96 dots per inch.
set_density() {
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
        >/dev/null 2>&1 || fail "cannot set the density to $1"
    "$wineserver" -w
}
set_density 96

# Wine shows the Linux root as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
write_list() {
    printf '%s\r\n' ';fixed cameras' '-1.5,51.5,"Camera@30","High Street"' '-1.6,51.6,Camera@50' \
        '-1.7,51.7,Camera' >"$1"
}
# A program folder of its own for the scenario in $1, and the lists' folder beside it.
new_scenario() {
    fail_label=$1
    program="$work/$1/program"
    lists="$work/$1/lists"
    mkdir -p "$program" "$lists"
    cp "$executable" "$program/speedvane.exe"
    cp "$unit_files/mph.csv" "$unit_files/kph.csv" "$program/"
}
# Starts the program of the scenario with the arguments given and waits for its window.
start_program() {
    (cd "$program" && exec "$wine" "$program/speedvane.exe" "$@") >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for_main_window "the Speedvane window"
}
windows_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
box_shown() { [ "$(windows_named '^Speedvane$')" -ge 2 ]; }
box_gone() { [ "$(windows_named '^Speedvane$')" -eq 1 ]; }
dialog_shown() { [ -n "$(find_window '^Open$')" ]; }
dialog_has_focus() { [ "$(xdotool getwindowname "$(active_window)" 2>/dev/null)" = Open ]; }
dialog_gone() { [ -z "$(find_window '^Open$')" ]; }
about_shown() { [ -n "$(find_window '^About$')" ]; }
about_gone() { [ -z "$(find_window '^About$')" ]; }
# A box of the program (captioned "Speedvane", as the main window is) has the keyboard focus.
box_has_focus() {
    local active
    active=$(active_window)
    [ -n "$active" ] && [ "$active" != "$window" ] &&
        [ "$(xdotool getwindowname "$active" 2>/dev/null)" = Speedvane ]
}
# An open menu is a window of the program's class without a caption.
menu_open() {
    local id
    for id in $(xdotool search --onlyvisible --classname '^speedvane\.exe$' 2>/dev/null); do
        [ -z "$(xdotool getwindowname "$id" 2>/dev/null)" ] && return 0
    done
    return 1
}
menu_closed() { ! menu_open; }
# Opens a menu by its access key and chooses an item by its access key. The menu has closed
# when this returns, and by then the window has been handed the item's command, ahead of any
# request sent to the window afterwards.
menu_item() {
    focus_main_window
    xdotool key "alt+$1"
    wait_for "the menu of Alt+$1" menu_open
    xdotool key "$2"
    wait_for "the menu of Alt+$1 to close" menu_closed
}
# Returns once the window has handled every key sent to it so far: the About box, opened by
# keys sent after them, can only open once they are handled. A close request sent by the window
# manager is no key, and the window may take it before the keys still in its queue.
keys_handled() {
    menu_item b a
    wait_for "the About box" about_shown
    xdotool key Return
    wait_for "the About box to close" about_gone
}
# The width and height of a window's inside, in pixels.
inside_size() { xwininfo -id "$1" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}'; }

start_display

# ---- given and dialog
new_scenario "given and dialog"
write_list "$lists/Given.csv"
write_list "$lists/Fixed.csv"
write_list "$lists/Mobile.csv"
write_list "$lists/Red light.csv"
start_program "$(windows_path "$lists/Given.csv")"
wait_for "Given.gpx" test -s "$lists/Given.gpx"
wait_for "Given.csv.old" test -f "$lists/Given.csv.old"
grep -q '<Proximity>' "$lists/Given.gpx" || fail "Given.gpx holds no proximity distance"
# No box at start: with the unit files in place, the main window is the program's only window.
sleep 1
[ "$(windows_named '^Speedvane$')" -eq 1 ] || fail "a box opened at start beside the main window"
[ -z "$(find_window '^An error has occured$')" ] || fail "an error box opened at start"
# 648 x 212 pixels of client area (9720 x 3180 twips) below a menu bar.
read -r width height <<<"$(inside_size "$window")"
{ [ "$width" -eq 648 ] && [ "$height" -gt 212 ] && [ "$height" -lt 250 ]; } ||
    fail "the window is $width x $height inside, not 648 wide and 212 high below its menu bar"

# Ctrl+O: "Select and Convert Files"; the dialog's file name box has the focus.
focus_main_window
xdotool key ctrl+o
wait_for "the file-open dialog after Ctrl+O" dialog_has_focus
xdotool type --delay 20 "$(windows_path "$lists/Fixed.csv")"
xdotool key Return
wait_for "Fixed.gpx" test -s "$lists/Fixed.gpx"
wait_for "Fixed.csv.old" test -f "$lists/Fixed.csv.old"
grep -q '<Proximity>' "$lists/Fixed.gpx" || fail "Fixed.gpx holds no proximity distance"
wait_for "the dialog to close" dialog_gone

# Two lists at once: the dialog goes to their folder, then takes both names in quotes.
focus_main_window
xdotool key ctrl+o
wait_for "the file-open dialog for two lists" dialog_has_focus
xdotool type --delay 20 "$(windows_path "$lists")"
xdotool key Return
sleep 1
xdotool type --delay 20 '"Mobile.csv" "Red light.csv"'
xdotool key Return
wait_for "Red light.csv.old" test -f "$lists/Red light.csv.old"
wait_for "Mobile.csv.old" test -f "$lists/Mobile.csv.old"
grep -q '<Proximity>' "$lists/Red light.gpx" || fail "Red light.gpx holds no proximity distance"
wait_for "the dialog to close" dialog_gone

# The grid has the focus again, its current cell the first row's type: two steps right reach
# the distance. "5" makes the 5 mph row's 110 ft 1105 ft, and its time 1105 ft at 5 mph 151 s.
focus_main_window
xdotool key Right Right 5
keys_handled
import -window root "$screenshot" || fail "no screenshot"
# Ctrl+S: "Save Values" asks first; Yes is the default button.
xdotool key ctrl+s
wait_for "the Save Values question" box_has_focus
xdotool key Return
wait_for "the question to close" box_gone
[ "$(head -n1 "$program/mph.csv")" = $'"Fixed","5","1105","151"\r' ] ||
    fail "mph.csv begins with $(head -n1 "$program/mph.csv" | od -c)"
[ "$(sed -n 2p "$program/mph.csv")" = "$(sed -n 2p "$unit_files/mph.csv")" ] ||
    fail "Save Values changed the second row of mph.csv"

# Units > KPH (no unsaved edits, so no question), then Alert Type > Always Shown.
menu_item u k
menu_item a a
close_program
printf 'units=kph\r\nalways=True\r\n' >"$work/expected-settings.ini"
cmp -s "$work/expected-settings.ini" "$program/settings.ini" ||
    fail "settings.ini holds $(od -c "$program/settings.ini" 2>&1)"

# ---- unsaved edits
new_scenario "unsaved edits"
start_program
focus_main_window
xdotool key Right Right 7
keys_handled
wmctrl -i -c "$window"
wait_for "the close question" box_has_focus
# No (its access key): the window stays, and settings.ini is written all the same.
xdotool key n
wait_for "the question to close" box_gone
wait_for "settings.ini after No" test -f "$program/settings.ini"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended after No"
rm "$program/settings.ini"
wmctrl -i -c "$window"
wait_for "the close question again" box_has_focus
xdotool key Return
wait_for "the program to end" program_ended
wait "$app_pid" || fail "the program ended with status $? after Yes"
app_pid=""
printf 'units=mph\r\nalways=False\r\n' >"$work/expected-settings.ini"
cmp -s "$work/expected-settings.ini" "$program/settings.ini" ||
    fail "settings.ini holds $(od -c "$program/settings.ini" 2>&1)"
cmp -s "$unit_files/mph.csv" "$program/mph.csv" || fail "the unsaved edit reached mph.csv"

# ---- error box
new_scenario "error box"
printf '%s\r\n' '-1.5,51.5,Camera@30' 'not a point' >"$lists/Broken.csv"
start_program "$(windows_path "$lists/Broken.csv")"
error_shown() { [ -n "$(find_window '^An error has occured$')" ]; }
wait_for "the conversion's error box" error_shown
xdotool key Return
error_gone() { [ -z "$(find_window '^An error has occured$')" ]; }
wait_for "the error box to close" error_gone
kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the error box"
{ [ -f "$lists/Broken.csv" ] && [ ! -e "$lists/Broken.gpx" ]; } ||
    fail "a failed list was changed: $(ls -A "$lists")"
close_program

# ---- live during a run
# The progress shows once a list has converted for a second, so the list must take the program
# some seconds however fast the machine is. Its comment lines each hold a Windows-1252 letter,
# which the program re-encodes before it skips the line: the most work per byte for no
# waypoint. How many lines make five seconds of work is measured first, on a sample converted
# in the console, by the processor time it took: a busy machine lengthens a run on the wall
# clock, never its processor time, so the run in the window takes at least as long.
readonly WORK_SECONDS=5 SAMPLE_LINES=20000000
comment_lines() { yes $';\xe9' | head -n "$1"; }
# The processor time in seconds, user and system, of converting the list $1 in the console.
seconds_of_work() {
    local TIMEFORMAT='%3U %3S' spent
    spent=$({ time (cd "$program" && "$wine" "$program/speedvane.exe" --convert \
        "$(windows_path "$1")" >/dev/null 2>&1); } 2>&1)
    awk -v spent="$spent" 'BEGIN { split(spent, t, " "); print t[1] + t[2] }'
}
new_scenario "work measured"
printf '%s\r\n' '-1.5,51.5,Camera@30,High Street' >"$lists/One.csv"
comment_lines "$SAMPLE_LINES" >"$lists/Sample.csv"
start_up=$(seconds_of_work "$lists/One.csv")
sample=$(seconds_of_work "$lists/Sample.csv")
[ -f "$lists/Sample.csv.old" ] || fail "the sample list did not convert in the console"
rm -f "$lists/Sample.csv.old"
# At least forty million lines, the count this scenario long used, and at most 400 million
# (1.2 GB on disk).
big_lines=$(awk -v work="$WORK_SECONDS" -v sample="$sample" -v start_up="$start_up" \
    -v lines="$SAMPLE_LINES" 'BEGIN {
        per_second = (sample > start_up) ? lines / (sample - start_up) : 400000000
        n = int(per_second * work); if (n < 40000000) n = 40000000; if (n > 400000000) n = 400000000
        print n }')
echo "a sample of $SAMPLE_LINES comment lines: $sample s of work, of which $start_up s start-up;" \
    "the long list: $big_lines lines"

new_scenario "live during a run"
{
    printf '%s\r\n' '-1.5,51.5,Camera@30,High Street'
    comment_lines "$big_lines"
} >"$lists/Big.csv"
start_program "$(windows_path "$lists/Big.csv")"
progress_shown() { [ -n "$(find_window '^Speedvane - Big\.csv [0-9]+%$')" ]; }
wait_for "the progress in the caption" progress_shown
progress=$(find_window '^Speedvane - Big\.csv [0-9]+%$')
# About > About Speedvane in the middle of the run: the window handles its menus. While the
# box is open the run waits in its turn of the event loop, so the list is not done yet.
xdotool windowactivate "$progress" 2>/dev/null || xdotool windowfocus "$progress" 2>/dev/null
wait_for "the window to have the focus during the run" is_active "$progress"
xdotool key alt+b
wait_for "the About menu during the run" menu_open
xdotool key a
wait_for "the About box during the run" about_shown
{ [ -e "$lists/Big.csv" ] && [ ! -e "$lists/Big.csv.old" ]; } ||
    fail "the run ended before the About box opened"
xdotool key Return
wait_for "the About box to close" about_gone
# The rest of the run may take a busy machine minutes: it is waited for as long as the
# caption's percentage moves on, and fails once it has stood still for WAIT_SECONDS.
percent_shown() {
    xdotool getwindowname "$progress" 2>/dev/null | sed -n 's/^Speedvane - Big\.csv \([0-9]*\)%$/\1/p'
}
percent=""
tries=$((WAIT_SECONDS * 10))
until [ -f "$lists/Big.csv.old" ]; do
    shown=$(percent_shown)
    if [ -n "$shown" ] && [ "$shown" != "$percent" ]; then
        percent=$shown
        tries=$((WAIT_SECONDS * 10))
    fi
    tries=$((tries - 1))
    [ $tries -gt 0 ] || fail "the run stood still at ${percent:-no} % for $WAIT_SECONDS s"
    sleep 0.1
done
grep -q '<Proximity>' "$lists/Big.gpx" || fail "Big.gpx holds no proximity distance"
rm -f "$lists/Big.csv.old"
wait_for "the caption without progress" main_window_shown
window=$(find_window '^Speedvane$')
close_program

# ---- one and a half times the density (twice would not fit on the 1024 x 768 screen)
new_scenario "150 %"
set_density 144
start_program
# The window takes its size for the density once shown: its size is read until it fits or the
# wait ends, and a failure reports the last size read.
laid_out_at_150() {
    read -r width height <<<"$(inside_size "$window")"
    [ "$width" -eq 972 ] && [ "$height" -gt 318 ] && [ "$height" -lt 380 ]
}
tries=$((WAIT_SECONDS * 10))
until laid_out_at_150 || [ $((tries -= 1)) -le 0 ]; do
    sleep 0.1
done
import -window root "${screenshot%.*}-150.${screenshot##*.}" || fail "no screenshot at 144 dpi"
close_program
set_density 96
{ [ "$width" -eq 972 ] && [ "$height" -gt 318 ] && [ "$height" -lt 380 ]; } ||
    fail "at 144 dpi the window is $width x $height inside, not 972 wide and 318 high below its menu bar"

echo "PASSED under Wine: a given list converted at start with no start-up box, one and then two"
echo "        through Ctrl+O and the file dialog, a distance typed and saved with Ctrl+S, KPH and"
echo "        Always Shown by access keys, settings.ini at close; the close question No and Yes;"
echo "        the error box of a list that fails; the progress caption and the About box during a"
echo "        long run; the layout at 144 dpi"
echo "screenshots: $screenshot ${screenshot%.*}-150.${screenshot##*.}"
