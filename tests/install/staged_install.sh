#!/bin/bash
# The installed program in a staged prefix (DESTDIR), run by a user with a home and XDG
# folders of its own, under a real X server driven with xdotool:
#   1. Always Shown switched on, a distance of the mph table edited, Save Values answered Yes,
#      the window closed: settings.ini and mph.csv appear in the user's XDG folders with the
#      bytes the program writes, and nothing else does;
#   2. a restart restores both: closing writes Always Shown back, and Save Values writes the
#      edited table, not the delivered one;
#   3. the command line reads the same folders: --convert uses the user's table and settings;
#   4. nothing under the staged prefix changed (names, types, modes, sizes, modification and
#      change times, before and after).
#
# Usage: staged_install.sh <build folder> <user|root> <lsan suppressions>
#   user: as an ordinary user (as root, the program runs as nobody through setpriv);
#   root: as root (through sudo -n when not root already; skipped when that is not possible).
# Fails when Xvfb, openbox, wmctrl, xdotool or xprop is missing; exits 77 (skipped) only when
# the user to run as cannot be had.
set -u

build=$1
who=$2
suppressions=$3
readonly SKIPPED=77
readonly WAIT_SECONDS=30

for tool in Xvfb openbox wmctrl xdotool xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAILED: $tool is not installed (tools/install-dependencies.sh installs it)"
        exit 1
    fi
done

as_user=()
case "$who" in
    user)
        if [ "$(id -u)" -eq 0 ]; then
            id nobody >/dev/null 2>&1 || { echo "SKIPPED: no user nobody to run as"; exit $SKIPPED; }
            as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
        fi
        ;;
    root)
        if [ "$(id -u)" -ne 0 ]; then
            if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
                exec sudo -n "$0" "$@"
            fi
            echo "SKIPPED: not root, and sudo -n is not possible"
            exit $SKIPPED
        fi
        ;;
    *)
        echo "usage: $0 <build folder> <user|root> <lsan suppressions>" >&2
        exit 2
        ;;
esac

# shellcheck source=../support/x_session.sh
source "$(cd "$(dirname "$0")/../support" && pwd)/x_session.sh"
fail_label=$who
chmod 755 "$work"
# The sanitizers read their suppressions as the user the program runs as, who may not be able
# to read the checkout.
install -m 644 "$suppressions" "$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install into $stage"; }
program="$stage/usr/bin/speedvane"
delivered="$stage/usr/share/speedvane"
[ -x "$program" ] || fail "no $program installed"
{ [ -f "$delivered/mph.csv" ] && [ -f "$delivered/kph.csv" ]; } || fail "no unit files in $delivered"
[ -f "$delivered/speed-camera.bmp" ] || fail "no delivered GPI icon in $delivered"
[ ! -e "$stage/usr/bin/mph.csv" ] || fail "a unit file beside the installed executable"

listing() {
    (cd "$stage" && find . -printf '%p %y %m %U:%G %s %T@ %C@\n' | LC_ALL=C sort)
}
listing >"$work/before.txt"

# The user's own folders: a home, and XDG folders the program has to create itself.
user="$work/user"
mkdir -p "$user/home" "$user/runtime"
chmod 700 "$user/runtime"
if [ ${#as_user[@]} -ne 0 ]; then
    chown -R nobody "$user"
fi
config="$user/xdg-config"
data="$user/xdg-data"

start_display

start_program() {
    "${as_user[@]}" env HOME="$user/home" XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" \
        XDG_RUNTIME_DIR="$user/runtime" "$program" >>"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for_main_window "the Speedvane window"
    focus_main_window
}
save_values() {
    # File (Alt+F) > Save Values (V), and Yes, the question's default button.
    choose_from_menu f v
    wait_for "the Save Values question" box_has_focus
    xdotool key Return
    wait_for "the main window to have the focus after the question" is_active "$window"
}
user_files() {
    (cd "$user" && find xdg-config xdg-data -printf '%p %y\n' 2>/dev/null | LC_ALL=C sort)
}

# The bytes Save Values writes: the delivered table with row 2's distance 1000 ft and the
# time that recalculates from it (whole seconds, halves rounding up).
expected_settings=$(printf 'units=mph\r\nalways=True\r\n')
awk -F'"' -v OFS='"' 'NR == 2 {
        $6 = 1000
        $8 = int(1000 * 0.000189393939 / $4 * 3600 + 0.5)
    } { printf "%s\n", $0 }' "$delivered/mph.csv" >"$work/expected_mph.csv"
cmp -s "$work/expected_mph.csv" "$delivered/mph.csv" && fail "the edit would change nothing"

# 1. First start: Always Shown on, a distance edited, Save Values, close.
start_program
# Alert Type (Alt+A) > Always Shown (A).
choose_from_menu a a
wait_for "the main window to have the focus after the menu" is_active "$window"
# The grid has the keyboard focus, its current cell the type of row 1: down to row 2, right
# to its distance.
xdotool key Down Right Right
for _ in 1 2 3 4 5 6; do xdotool key BackSpace; done
xdotool type --delay 50 1000
save_values
close_program

[ -f "$config/speedvane/settings.ini" ] || fail "no settings.ini in $config/speedvane"
[ "$(cat "$config/speedvane/settings.ini")" = "$expected_settings" ] ||
    fail "settings.ini holds $(od -c "$config/speedvane/settings.ini")"
cmp "$work/expected_mph.csv" "$data/speedvane/mph.csv" ||
    fail "mph.csv in $data/speedvane differs: $(diff "$work/expected_mph.csv" "$data/speedvane/mph.csv")"
expected_files=$(printf '%s\n' "xdg-config d" "xdg-config/speedvane d" \
    "xdg-config/speedvane/settings.ini f" "xdg-data d" "xdg-data/speedvane d" \
    "xdg-data/speedvane/mph.csv f")
[ "$(user_files)" = "$expected_files" ] || fail "the user's folders hold: $(user_files)"

# 2. Restart: the table and the alert type come back. Save Values writes the table as loaded
# (a new file: another inode) and the close writes the alert type as restored.
settings_inode=$(stat -c %i "$config/speedvane/settings.ini")
table_inode=$(stat -c %i "$data/speedvane/mph.csv")
start_program
save_values
close_program
[ "$(stat -c %i "$data/speedvane/mph.csv")" != "$table_inode" ] || fail "Save Values after the restart wrote nothing"
[ "$(stat -c %i "$config/speedvane/settings.ini")" != "$settings_inode" ] || fail "the close after the restart wrote no settings.ini"
cmp "$work/expected_mph.csv" "$data/speedvane/mph.csv" ||
    fail "after the restart the table was not the saved one: $(diff "$work/expected_mph.csv" "$data/speedvane/mph.csv")"
[ "$(cat "$config/speedvane/settings.ini")" = "$expected_settings" ] ||
    fail "after the restart settings.ini holds $(od -c "$config/speedvane/settings.ini")"
[ "$(user_files)" = "$expected_files" ] || fail "the user's folders hold: $(user_files)"

# 3. The command line reads the same folders: a list converted with --convert gives the bytes
# that a portable copy holding the user's settings.ini and mph.csv gives, and not those of the
# delivered table.
convert_with() {
    local executable=$1 name=$2
    mkdir -p "$work/lists/$name"
    # The speed of the edited row, so that its edited distance is the one looked up.
    local speed
    speed=$(awk -F'"' 'NR == 2 { print $4 }' "$delivered/mph.csv")
    printf '%s\r\n' ';fixed cameras' "-1.5,51.5,\"Camera@$speed\",\"High Street\"" \
        >"$work/lists/$name/Fixed.csv"
    chmod -R a+rwX "$work/lists"
    "${as_user[@]}" env HOME="$user/home" XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" \
        XDG_RUNTIME_DIR="$user/runtime" "$executable" --convert "$work/lists/$name/Fixed.csv" \
        >>"$work/app.log" 2>&1 || fail "speedvane --convert failed ($name)"
    [ -s "$work/lists/$name/Fixed.gpx" ] || fail "no Fixed.gpx from --convert ($name)"
}
convert_with "$program" installed
for layout in saved delivered; do
    mkdir -p "$work/$layout"
    cp "$program" "$work/$layout/speedvane"
    cp "$delivered/mph.csv" "$delivered/kph.csv" "$work/$layout/"
done
cp "$data/speedvane/mph.csv" "$config/speedvane/settings.ini" "$work/saved/"
chmod -R a+rwX "$work/saved" "$work/delivered"
convert_with "$work/saved/speedvane" saved
convert_with "$work/delivered/speedvane" delivered
cmp "$work/lists/installed/Fixed.gpx" "$work/lists/saved/Fixed.gpx" ||
    fail "--convert did not use the user's table and settings"
cmp -s "$work/lists/installed/Fixed.gpx" "$work/lists/delivered/Fixed.gpx" &&
    fail "--convert gives the delivered table's file: the check cannot tell the tables apart"
[ "$(cat "$config/speedvane/settings.ini")" = "$expected_settings" ] ||
    fail "--convert changed settings.ini"
[ "$(user_files)" = "$expected_files" ] || fail "the user's folders hold: $(user_files)"

# 4. The staged prefix is as installed.
listing >"$work/after.txt"
if ! diff "$work/before.txt" "$work/after.txt" >"$work/listing.diff"; then
    cat "$work/listing.diff"
    fail "the staged prefix changed"
fi
echo "PASSED ($who, uid $("${as_user[@]}" id -u)): settings.ini and mph.csv written to the XDG folders," \
    "restored at restart and used by --convert; the staged prefix's $(wc -l <"$work/before.txt")" \
    "entries unchanged"
