# shellcheck shell=bash
# Sourced by the scripts that drive the real program under a real X server. It gives them a
# work folder that is removed at exit together with every process they started (the X server,
# the window manager, the program in app_pid), the failure and polling helpers, a display of
# their own with a window manager on it, and the helpers that drive the program as a user does:
# by keyboard, each step waiting for the state it needs rather than for a fixed time.
# Set WAIT_SECONDS before sourcing; set fail_label to name the run in failure lines.

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
app_pid=""
fail_label=""
cleanup() {
    for pid in $app_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
    done
    for pid in $app_pid $wm_pid $xvfb_pid; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED${fail_label:+ ($fail_label)}: $*"
    [ -f "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log"
    [ -n "$xvfb_pid" ] && show_windows
    exit 1
}
# What was on the display when a step failed: the captions of the windows shown, and which of
# them had the keyboard focus.
show_windows() {
    local id active
    active=$(xdotool getactivewindow 2>/dev/null)
    echo "  windows shown:"
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        echo "    $(xdotool getwindowname "$id" 2>/dev/null)$([ "$id" = "$active" ] && echo " (focus)")"
    done
}
# Polls a condition once a tenth of a second, for at most the seconds given; its status says
# whether the condition came to hold.
poll() {
    local tries=$(($1 * 10))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.1
    done
}
# Polls a condition as poll does, for at most WAIT_SECONDS, and fails when it never holds.
wait_for() {
    local what=$1
    shift
    poll "$WAIT_SECONDS" "$@" || fail "timed out waiting for $what"
}
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
wm_running() { wmctrl -m >/dev/null 2>&1; }
main_window_shown() {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window showed"
    [ -n "$(find_window '^Speedvane$')" ]
}
# Waits for the program in app_pid to show its main window and sets window to the window's id;
# the argument names the wait in a failure line.
wait_for_main_window() {
    wait_for "${1:-the Speedvane window}" main_window_shown
    # shellcheck disable=SC2034  # for the sourcing script
    window=$(find_window '^Speedvane$')
}

# The program's visible windows (main window, boxes, dialogs, open menus), one id a line; found
# by their class, since the program may run as another user under a wrapper process.
program_windows() { xdotool search --onlyvisible --classname '^speedvane$' 2>/dev/null; }
window_type() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null; }
active_window() { xdotool getactivewindow 2>/dev/null; }
is_active() { [ "$(active_window)" = "$1" ]; }
active_window_named() { [ "$(xdotool getwindowname "$(active_window)" 2>/dev/null)" = "$1" ]; }
# A message box or question of the program has the keyboard focus.
box_has_focus() { window_type "$(active_window)" | grep -q _NET_WM_WINDOW_TYPE_DIALOG; }
menu_open() {
    local id
    for id in $(program_windows); do
        window_type "$id" | grep -q _NET_WM_WINDOW_TYPE_DROPDOWN_MENU && return 0
    done
    return 1
}
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# Gives the main window the keyboard focus, as a click on its title would.
focus_main_window() {
    xdotool windowactivate "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null
    wait_for "the main window to have the focus" is_active "$window"
}
# Opens a menu by its access key and chooses an item by its access key: choose_from_menu f s
# is File > Select and Convert Files.
choose_from_menu() {
    focus_main_window
    xdotool key "alt+$1"
    wait_for "the menu of Alt+$1" menu_open
    xdotool key "$2"
}
# A close request as from the close box, sent by the window manager; the program must end
# with status 0.
close_program() {
    wmctrl -i -c "$window"
    wait_for "the program to end" program_ended
    wait "$app_pid"
    local status=$?
    app_pid=""
    [ $status -eq 0 ] || fail "the program ended with status $status"
}

# A display of its own (Xvfb picks a free number and writes it to the descriptor), without the
# desktop's theme or platform choices, and openbox managing its windows as a desktop would.
# Other X servers of the machine come and go meanwhile (other tests, other builds), and once
# openbox could not open a display that Xvfb had just reported: a display that does not
# answer, or whose window manager ends at start, is stopped with its window manager and a
# fresh one started, three times at most, with each failed start's logs shown.
start_display() {
    local attempt pid
    unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME
    for attempt in 1 2 3; do
        start_display_once && return 0
        echo "display not usable (start $attempt of 3):"
        sed 's/^/  Xvfb: /' "$work/xvfb.log"
        [ -f "$work/openbox.log" ] && sed 's/^/  openbox: /' "$work/openbox.log"
        for pid in $wm_pid $xvfb_pid; do
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        done
        wm_pid=""
        xvfb_pid=""
    done
    fail "no X server with a window manager after 3 starts"
}
xvfb_reported() { kill -0 "$xvfb_pid" 2>/dev/null && [ -s "$work/display" ]; }
wm_up() { kill -0 "$wm_pid" 2>/dev/null && wm_running; }
# One start of Xvfb and openbox; the status says whether both came up.
start_display_once() {
    rm -f "$work/display" "$work/openbox.log"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    poll "$WAIT_SECONDS" xvfb_reported || return 1
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
    xwininfo -root >/dev/null 2>&1 || return 1
    openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    poll "$WAIT_SECONDS" wm_up
}
