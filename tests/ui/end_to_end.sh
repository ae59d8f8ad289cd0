#!/bin/bash
# The real program in a real X server with a window manager, driven as a user drives it: with
# the keyboard, each step waiting for the state it needs (a window shown, the focus, a file on
# disk) instead of for a fixed time. Each scenario starts a program of its own in a program
# folder of its own and is named in its output and in any failure.
#
# Usage: end_to_end.sh <speedvane executable> <folder with mph.csv and kph.csv> <screenshot>
# Fails when Xvfb, openbox, wmctrl, xdotool, xprop, xwininfo or ImageMagick's import is
# missing: a window that went untested must not pass.
set -u

executable=$1
unit_files=$2
screenshot=$3
readonly WAIT_SECONDS=30

for tool in Xvfb openbox wmctrl xdotool xprop xwininfo import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAILED: $tool is not installed (tools/install-dependencies.sh installs it)"
        exit 1
    fi
done

# Under AddressSanitizer, leaks of system libraries are not the program's.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# shellcheck source=../support/x_session.sh
source "$here/../support/x_session.sh"

lists="$work/lists"
mkdir -p "$lists"
write_list() {
    printf '%s\r\n' ';fixed cameras' '-1.5,51.5,"Camera@30","High Street"' '-1.6,51.6,Camera@50' \
        '-1.7,51.7,Camera' >"$lists/$1.csv"
}

# ---- Helpers: the program, its windows and the keyboard focus

# A program folder of its own: the executable, and the unit files unless told "bare".
new_program_folder() {
    program="$work/program-$scenario"
    mkdir -p "$program"
    cp "$executable" "$program/speedvane"
    if [ "${1:-}" != bare ]; then
        cp "$unit_files/mph.csv" "$unit_files/kph.csv" "$program/"
    fi
}
# Starts the program of the scenario with the arguments and waits for its main window.
start_program() {
    "$program/speedvane" "$@" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for_main_window "the Speedvane window"
}
no_dialog() { [ -z "$(find_window '^Open$')" ]; }
error_shown() {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended under the file size limit"
    active_window_named "An error has occured"
}
two_windows() {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start"
    [ "$(program_windows | wc -l)" -ge 2 ]
}
# Types a file's path into the file-open dialog that has the focus and accepts it. On a busy
# machine the dialog has once been seen still open, with the focus, long after the Return: the
# typed path had not been taken. A dialog still open with the focus five seconds after the
# Return is given the path once more, in place of what its name box holds.
choose_in_dialog() {
    wait_for "the file-open dialog to have the focus" active_window_named Open
    xdotool type --delay 15 "$1"
    xdotool key Return
    if ! poll 5 no_dialog && active_window_named Open; then
        echo "the file-open dialog is still open after the Return: the path typed once more"
        xdotool key ctrl+a
        xdotool type --delay 15 "$1"
        xdotool key Return
    fi
}
expect_converted() {
    wait_for "$1.gpx" test -s "$lists/$1.gpx"
    wait_for "$1.csv.old" test -f "$lists/$1.csv.old"
    grep -q '<Proximity>' "$lists/$1.gpx" || fail "$1.gpx holds no proximity distance"
}

# ---- Scenarios

given_file_converts_at_start() {
    write_list Given
    new_program_folder
    start_program "$lists/Given.csv"
    expect_converted Given
    close_program
}

ctrl_o_converts_through_the_dialog() {
    write_list Fixed
    new_program_folder
    start_program
    focus_main_window
    xdotool key ctrl+o
    choose_in_dialog "$lists/Fixed.csv"
    expect_converted Fixed
    wait_for "the dialog to close" no_dialog
    close_program
}

file_menu_reached_by_keyboard_converts() {
    write_list "Fixed Menu"
    new_program_folder
    start_program
    # File (Alt+F) > Select and Convert Files (S).
    choose_from_menu f s
    choose_in_dialog "$lists/Fixed Menu.csv"
    expect_converted "Fixed Menu"
    wait_for "the dialog to close" no_dialog
    focus_main_window
    import -window root "$screenshot" || fail "no screenshot"
    close_program
}

units_chosen_by_keyboard_are_remembered_at_close() {
    new_program_folder
    start_program
    # Units (Alt+U) > KPH (K); the table has no unsaved edits, so no question.
    choose_from_menu u k
    close_program
    local expected
    expected=$(printf 'units=kph\r\nalways=False\r\n')
    [ -f "$program/settings.ini" ] || fail "no settings.ini written at close"
    [ "$(cat "$program/settings.ini")" = "$expected" ] ||
        fail "settings.ini holds $(od -c "$program/settings.ini")"
}

# Under a file size limit (ulimit -f) that a GPX file exceeds, its write fails with an error box
# and the program goes on, instead of being ended by SIGXFSZ with its temporary file left.
write_past_the_file_size_limit_is_reported() {
    awk 'BEGIN { for (i = 0; i < 20000; i++) printf "-1.5,51.5,Camera@30,a comment that makes the GPX file grow\r\n" }' \
        >"$lists/Big.csv"
    new_program_folder
    (ulimit -f 500 && exec "$program/speedvane") >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for_main_window "the Speedvane window under a file size limit"
    choose_from_menu f s
    choose_in_dialog "$lists/Big.csv"
    wait_for "the error box to have the focus" error_shown
    [ -z "$(find "$lists" -name '*.tmp')" ] || fail "a temporary file was left: $(ls -A "$lists")"
    { [ -f "$lists/Big.csv" ] && [ ! -e "$lists/Big.gpx" ]; } || fail "left: $(ls -A "$lists")"
    xdotool key Return
    wait_for "the main window to have the focus again" is_active "$window"
    close_program
}

# Outer geometry of a window: x y width height, the window manager's frame included.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# A start without unit files: the box about the missing table opens over the main window
# (both are captioned "Speedvane"), not on its own before the window.
startup_box_opens_over_the_main_window() {
    new_program_folder bare
    "$program/speedvane" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for "the main window and the box" two_windows
    wait_for "the box to have the focus" box_has_focus
    local box main
    box=$(active_window)
    main=$(program_windows | grep -vx "$box" | head -n1)
    read -r ax ay aw ah <<<"$(geometry "$main")"
    read -r bx by bw bh <<<"$(geometry "$box")"
    [ $((bw * bh)) -lt $((aw * ah)) ] || fail "the box ($bw x $bh) is not the smaller window"
    local cx=$((bx + bw / 2)) cy=$((by + bh / 2))
    { [ "$cx" -ge "$ax" ] && [ "$cx" -le $((ax + aw)) ] && [ "$cy" -ge "$ay" ] && [ "$cy" -le $((ay + ah)) ]; } ||
        fail "the start-up box ($bx,$by ${bw}x$bh) is not over the main window ($ax,$ay ${aw}x$ah)"
    xdotool key Return
    window=$main
    wait_for "the main window to have the focus after the box" is_active "$window"
    close_program
}

# A list given on the command line (as "Open with" gives it) that fails: its error box opens
# centred over the main window, not at a corner of the screen before the window is placed.
error_box_of_a_given_list_opens_over_the_main_window() {
    printf '%s\r\n' '-1.5,51.5,Camera@30' '' >"$lists/Blank.csv"
    new_program_folder
    "$program/speedvane" "$lists/Blank.csv" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for "the error box to have the focus" active_window_named "An error has occured"
    local box main
    box=$(active_window)
    main=$(find_window '^Speedvane$')
    read -r ax ay aw ah <<<"$(geometry "$main")"
    read -r bx by bw bh <<<"$(geometry "$box")"
    local dx=$(((bx + bw / 2) - (ax + aw / 2))) dy=$(((by + bh / 2) - (ay + ah / 2)))
    { [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ]; } ||
        fail "the error box ($bx,$by ${bw}x$bh) is not centred over the main window ($ax,$ay ${aw}x$ah)"
    xdotool key Return
    window=$main
    wait_for "the main window to have the focus after the box" is_active "$window"
    close_program
    [ -f "$lists/Blank.csv" ] || fail "the list that failed lost its name"
}

# A distance in the alert table that is no number: of two lists given, the one that meets its
# row fails with an error box (that names it with the row, as the screenshot beside the first
# shows) and keeps its name; the other converts.
bad_distance_in_the_table_fails_only_the_list_that_meets_it() {
    printf '%s\r\n' '"Fixed","30","100","2"' '"Fixed","50","5O0","7"' '"Unknown","Unknown","300",""' \
        >"$work/bad-mph.csv"
    printf '%s\r\n' '-1.5,51.5,Camera@30' >"$lists/Fixed Good.csv"
    printf '%s\r\n' '-1.6,51.6,Camera@50' >"$lists/Fixed Bad.csv"
    new_program_folder
    cp "$work/bad-mph.csv" "$program/mph.csv"
    "$program/speedvane" "$lists/Fixed Good.csv" "$lists/Fixed Bad.csv" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for "the error box to have the focus" active_window_named "An error has occured"
    import -window "$(active_window)" "${screenshot%.png}-table-error.png" || fail "no screenshot"
    xdotool key Return
    window=$(find_window '^Speedvane$')
    wait_for "the main window to have the focus after the box" is_active "$window"
    expect_converted "Fixed Good"
    { [ -f "$lists/Fixed Bad.csv" ] && [ ! -e "$lists/Fixed Bad.gpx" ]; } ||
        fail "the list that met the bad row left: $(ls -A "$lists")"
    close_program
}

# Without a display the window cannot open: one line that says what to do, status 1.
no_display_says_so() {
    write_list NoDisplay
    new_program_folder
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program/speedvane" "$lists/NoDisplay.csv" \
        >"$work/app.log" 2>&1 || status=$?
    [ $status -eq 1 ] || fail "status $status without a display"
    [ "$(cat "$work/app.log")" = "Speedvane needs a display for its window; use --convert to convert without one" ] ||
        fail "without a display it said: $(cat "$work/app.log")"
    { [ -f "$lists/NoDisplay.csv" ] && [ ! -e "$lists/NoDisplay.gpx" ]; } || fail "left: $(ls -A "$lists")"
}

# ---- Stop signals during a run, and names that are not UTF-8

# A list of $2 points, long enough to be in hand when a signal comes.
write_long_list() {
    awk -v points="$2" 'BEGIN { for (i = 0; i < points; i++) printf "-0.1234,51.5678,Camera@30,On the bridge over the river\r\n" }' \
        >"$lists/$1.csv"
}
temporary_in_lists() { [ -n "$(find "$lists" -maxdepth 1 -name '*.tmp' -print -quit)" ]; }
# The names in the lists' folder, hidden ones too, in byte order, each followed by a blank.
lists_folder() { find "$lists" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' '; }
fresh_lists() {
    rm -rf "$lists"
    mkdir -p "$lists"
}
# The program in app_pid ends; its exit status must be 128 + the number of signal $1, and its
# standard error must hold the line that says which list it stopped ($2).
expect_stopped_by() {
    wait_for "the program to end after SIG$1" program_ended
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ $status -eq $((128 + $(kill -l "$1"))) ] || fail "SIG$1 ended the program with status $status"
    grep -qFx "Error : Stopped by SIG$1: '$2' was not converted and its files are as they were" \
        "$work/app.log" || fail "standard error does not say that SIG$1 stopped $2"
}

# SIGINT, SIGTERM and SIGHUP in the middle of a list that the window converts: the program ends
# as the signal asks, with no temporary file left, the list and its earlier GPX and GPI files
# as they were and the list after it untouched. The status box goes with the window, so
# standard error (the terminal, or the session's log) says which list was stopped.
stop_signals_leave_the_list_in_hand_as_it_was() {
    local signal
    for signal in INT TERM HUP; do
        fresh_lists
        write_long_list Fixed 1000000
        cp "$lists/Fixed.csv" "$work/Fixed.csv.before"
        printf 'earlier GPX' >"$lists/Fixed.gpx"
        printf 'earlier GPI' >"$lists/Fixed.gpi"
        write_list Later
        cp "$lists/Later.csv" "$work/Later.csv.before"
        new_program_folder
        printf 'units=mph\r\nalways=False\r\ngpi=True\r\n' >"$program/settings.ini"
        start_program "$lists/Fixed.csv" "$lists/Later.csv"
        wait_for "the temporary files of Fixed.csv" temporary_in_lists
        # Held still while the signal is sent, so that the list is surely in hand when it comes.
        kill -STOP "$app_pid"
        { [ -f "$lists/Fixed.csv" ] && [ ! -e "$lists/Fixed.csv.old" ]; } ||
            fail "Fixed.csv was converted before SIG$signal could be sent"
        kill -s "$signal" "$app_pid"
        kill -CONT "$app_pid"
        expect_stopped_by "$signal" Fixed.csv
        [ "$(lists_folder)" = "Fixed.csv Fixed.gpi Fixed.gpx Later.csv " ] ||
            fail "after SIG$signal the lists' folder holds: $(lists_folder)"
        cmp -s "$lists/Fixed.csv" "$work/Fixed.csv.before" || fail "SIG$signal changed Fixed.csv"
        cmp -s "$lists/Later.csv" "$work/Later.csv.before" || fail "SIG$signal changed Later.csv"
        [ "$(cat "$lists/Fixed.gpx")" = "earlier GPX" ] || fail "SIG$signal replaced Fixed.gpx"
        [ "$(cat "$lists/Fixed.gpi")" = "earlier GPI" ] || fail "SIG$signal replaced Fixed.gpi"
        [ "$(cat "$program/settings.ini")" = "$(printf 'units=mph\r\nalways=False\r\ngpi=True\r\n')" ] ||
            fail "SIG$signal changed settings.ini"
    done
}

# A stop signal while a list's error box waits for the user: the box closes and the run stops
# before the next list, instead of the program waiting for someone to press OK.
stop_signal_closes_an_open_error_box() {
    fresh_lists
    printf '%s\r\n' '-1.5,51.5,Camera@30' '' >"$lists/Blank.csv"
    write_list Later
    cp "$lists/Blank.csv" "$lists/Later.csv" "$work/"
    new_program_folder
    start_program "$lists/Blank.csv" "$lists/Later.csv"
    wait_for "the error box of Blank.csv" active_window_named "An error has occured"
    kill -TERM "$app_pid"
    expect_stopped_by TERM Later.csv
    [ "$(lists_folder)" = "Blank.csv Later.csv " ] ||
        fail "after SIGTERM the lists' folder holds: $(lists_folder)"
    cmp -s "$lists/Blank.csv" "$work/Blank.csv" || fail "SIGTERM changed Blank.csv"
    cmp -s "$lists/Later.csv" "$work/Later.csv" || fail "SIGTERM changed Later.csv"
}

# SIGINT, SIGTERM and SIGHUP while no run is under way: the program writes settings.ini as a
# close writes it (the units chosen in the session) and ends as the signal asks. SIGTERM comes
# while the About box is open, whose event loop the window's own is then.
stop_signals_between_runs_write_the_settings() {
    local signal status
    for signal in INT TERM HUP; do
        new_program_folder
        rm -f "$program/settings.ini"
        # As from a terminal: a job that a script puts in the background starts with SIGINT
        # ignored (see the scenario after this one).
        env --default-signal=INT "$program/speedvane" >"$work/app.log" 2>&1 &
        app_pid=$!
        wait_for_main_window "the Speedvane window"
        # Units (Alt+U) > KPH (K), then About (Alt+B, A): the box shows once the window has
        # handled the choice of the units, which came before it.
        choose_from_menu u k
        choose_from_menu b a
        wait_for "the About box" active_window_named About
        if [ "$signal" != TERM ]; then
            xdotool key Return
            wait_for "the main window to have the focus again" is_active "$window"
        fi
        kill -s "$signal" "$app_pid"
        wait_for "the program to end after SIG$signal" program_ended
        status=0
        wait "$app_pid" || status=$?
        app_pid=""
        [ $status -eq $((128 + $(kill -l "$signal"))) ] ||
            fail "SIG$signal ended the program with status $status"
        [ "$(cat "$program/settings.ini" 2>/dev/null)" = "$(printf 'units=kph\r\nalways=False\r\n')" ] ||
            fail "after SIG$signal settings.ini holds: $(od -c "$program/settings.ini" 2>&1)"
    done
}

# A signal the program was started with ignored (SIGINT of a job a script puts in the
# background, SIGHUP under nohup) stays ignored between runs: the window goes on (its About
# box opens after the signal), and its close ends it with status 0 and writes the settings.
ignored_stop_signal_leaves_the_window_open() {
    new_program_folder
    rm -f "$program/settings.ini"
    start_program
    grep -q '^SigIgn:.*[2367abef]$' "/proc/$app_pid/status" ||
        fail "the program was started with SIGINT handled: $(grep SigIgn "/proc/$app_pid/status")"
    choose_from_menu u k
    kill -INT "$app_pid"
    choose_from_menu b a
    wait_for "the About box after SIGINT" active_window_named About
    xdotool key Return
    wait_for "the main window to have the focus again" is_active "$window"
    close_program
    [ "$(cat "$program/settings.ini")" = "$(printf 'units=kph\r\nalways=False\r\n')" ] ||
        fail "settings.ini holds: $(od -c "$program/settings.ini")"
}

# A name given to the window that is not UTF-8 (Latin-1 "café") converts that very file, not
# the file beside it whose name reads the same once decoded (U+FFFD for the stray byte); the
# status box shows the name readably (caf\351.csv), as the screenshot beside the first shows.
name_that_is_not_utf8_given_to_the_window_converts_that_file() {
    fresh_lists
    write_list $'Fixed caf\xe9'
    printf '%s\r\n' '-2.5,52.5,Other@50' >"$lists/"$'Fixed caf\xef\xbf\xbd.csv'
    cp "$lists/"$'Fixed caf\xef\xbf\xbd.csv' "$work/other.csv"
    new_program_folder
    start_program "$lists/"$'Fixed caf\xe9.csv'
    expect_converted $'Fixed caf\xe9'
    [ "$(lists_folder)" = $'Fixed caf\xe9.csv.old Fixed caf\xe9.gpx Fixed caf\xef\xbf\xbd.csv ' ] ||
        fail "the lists' folder holds: $(lists_folder | od -c)"
    cmp -s "$lists/"$'Fixed caf\xef\xbf\xbd.csv' "$work/other.csv" || fail "the other list changed"
    focus_main_window
    import -window "$window" "${screenshot%.png}-name-not-utf8.png" || fail "no screenshot"
    close_program
}

start_display

passed=()
for scenario in given_file_converts_at_start ctrl_o_converts_through_the_dialog \
    file_menu_reached_by_keyboard_converts units_chosen_by_keyboard_are_remembered_at_close \
    write_past_the_file_size_limit_is_reported startup_box_opens_over_the_main_window \
    error_box_of_a_given_list_opens_over_the_main_window \
    bad_distance_in_the_table_fails_only_the_list_that_meets_it no_display_says_so \
    stop_signals_leave_the_list_in_hand_as_it_was stop_signal_closes_an_open_error_box \
    stop_signals_between_runs_write_the_settings ignored_stop_signal_leaves_the_window_open \
    name_that_is_not_utf8_given_to_the_window_converts_that_file; do
    fail_label=$scenario
    started=${EPOCHREALTIME/./}
    "$scenario"
    passed+=("$scenario")
    echo "passed: $scenario ($(((${EPOCHREALTIME/./} - started) / 1000)) ms)"
done
fail_label=""
echo "PASSED: ${#passed[@]} scenarios"
echo "screenshot: $screenshot"
