#!/bin/bash
# The real program in a real X server sends a converted list's GPI file to a GPS unit: a fake
# unit on a small tmpfs mounted at a folder whose name has a blank, found by the program
# through the kernel's mount table, where a copy killed earlier left its temporary file for the
# send to remove. Driven by keyboard as end_to_end.sh drives the program; the
# status box's text is copied out through the clipboard. Then the unit goes away and the next
# run says that no unit is found.
#
# Usage: send_to_unit_end_to_end.sh <speedvane executable> <folder with the unit files>
#        <screenshot>
# Mounting needs root: without it the test reports itself skipped (exit status 77). It runs in
# a mount namespace of its own, so that no other volume mounted meanwhile (another test's fake
# unit) is seen by the program, and its mount goes away with it whatever happens.
set -u

executable=$1
unit_files=$2
screenshot=$3
readonly WAIT_SECONDS=30

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: mounting the fake unit's volume needs root"
    exit 77
fi
if [ -z "${SPEEDVANE_OWN_MOUNTS:-}" ]; then
    if ! SPEEDVANE_OWN_MOUNTS=1 unshare --mount --propagation private true 2>/dev/null; then
        echo "SKIPPED: the system refuses a mount namespace of the test's own"
        exit 77
    fi
    SPEEDVANE_OWN_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
fi

for tool in Xvfb openbox wmctrl xdotool xprop xwininfo import xclip; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAILED: $tool is not installed (tools/install-dependencies.sh installs it)"
        exit 1
    fi
done

here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# shellcheck source=../support/x_session.sh
source "$here/../support/x_session.sh"

# Other tests' fake units, copied into this namespace when it was made, are not this test's.
while read -r point; do
    umount -l "$(printf '%b' "$point")" 2>/dev/null
done < <(awk '/ - tmpfs speedvane-unit / { print $5 }' /proc/self/mountinfo)

unit="$work/media/NUVI 2597"
mkdir -p "$unit"
mount -t tmpfs -o size=512k,mode=0755 speedvane-unit "$unit" || {
    echo "SKIPPED: the system refused to mount a tmpfs"
    exit 77
}
mkdir -p "$unit/Garmin/GPX"
cat >"$unit/Garmin/GarminDevice.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<Device xmlns="http://www.garmin.com/xmlschemas/GarminDevice/v2">
  <Model><PartNumber>006-B1234-00</PartNumber><SoftwareVersion>520</SoftwareVersion>
    <Description>nüvi 2597</Description></Model>
  <Id>3812345678</Id>
  <MassStorageMode>
    <DataType><Name>CustomPOI</Name><File><Specification><Identifier>GPI0.0</Identifier>
      </Specification><Location><Path>Garmin/POI</Path><FileExtension>gpi</FileExtension>
      </Location><TransferDirection>InputToUnit</TransferDirection></File></DataType>
    <UpdateFile><PartNumber>006-B1234-00</PartNumber><Version><Major>5</Major><Minor>20</Minor>
      </Version></UpdateFile>
  </MassStorageMode>
</Device>
EOF
printf '<gpx/>\n' >"$unit/Garmin/GPX/Current.gpx"
head -c 3000 /dev/zero >"$unit/Garmin/gmapbmap.img"
# Every file on the unit with its checksum, the POI folder left out.
unit_listing() {
    (cd "$unit" && find . -path ./Garmin/POI -prune -o -print0 | sort -z |
        xargs -0 -I{} sh -c 'if [ -f "{}" ]; then md5sum "{}"; else echo "{}/"; fi')
}
before=$(unit_listing)
# What a copy of Fixed.gpi killed mid-way left, which the send removes, and a file of a name
# close to it, which stays.
mkdir -p "$unit/Garmin/POI"
head -c 2000 /dev/zero >"$unit/Garmin/POI/.Fixed.gpi.0123456789ab.tmp"
printf 'not a leftover\n' >"$unit/Garmin/POI/.Fixed.gpi.0123456789ab.tmp.keep"

lists="$work/lists"
mkdir -p "$lists"
printf '%s\r\n' ';fixed cameras' '-1.5,51.5,"Camera@30","High Street"' '-1.6,51.6,Camera@50' \
    >"$lists/Fixed.csv"
cp "$lists/Fixed.csv" "$lists/Mobile.csv"

program="$work/program"
mkdir -p "$program"
cp "$executable" "$program/speedvane"
# The program folder as an install lays it out: the tables and the delivered GPI icon.
cp "$unit_files/mph.csv" "$unit_files/kph.csv" "$unit_files/speed-camera.bmp" "$program/"

choose_in_dialog() {
    wait_for "the file-open dialog to have the focus" active_window_named Open
    xdotool type --delay 15 "$1"
    xdotool key Return
}
no_dialog() { [ -z "$(find_window '^Open$')" ]; }
# The status box's text, copied with the keyboard: Tab from the grid, select all, copy.
status_text() {
    focus_main_window
    xdotool key Tab ctrl+a ctrl+c
    xclip -o -selection clipboard 2>/dev/null
}
status_holds() { status_text | grep -qF "$1"; }

start_display
fail_label=send_to_unit
"$program/speedvane" >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_main_window "the Speedvane window"

# File (Alt+F) > Also Send to GPS Unit (U), then Ctrl+O.
choose_from_menu f u
focus_main_window
xdotool key ctrl+o
choose_in_dialog "$lists/Fixed.csv"
wait_for "Fixed.gpi on the unit" test -s "$unit/Garmin/POI/Fixed.gpi"
wait_for "the dialog to close" no_dialog
wait_for "the Sent line in the status box" status_holds "Sent 'Fixed.gpi' to nüvi 2597 (Garmin/POI)"
cmp -s "$unit/Garmin/POI/Fixed.gpi" "$lists/Fixed.gpi" || fail "the file on the unit differs"
poi_folder=$(cd "$unit/Garmin/POI" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')
[ "$poi_folder" = ".Fixed.gpi.0123456789ab.tmp.keep Fixed.gpi " ] ||
    fail "the POI folder holds $poi_folder"
[ "$(cat "$unit/Garmin/POI/.Fixed.gpi.0123456789ab.tmp.keep")" = "not a leftover" ] ||
    fail "the file of a name like a leftover's changed"
[ "$(unit_listing)" = "$before" ] || fail "the unit changed outside its POI folder"
focus_main_window
import -window root "$screenshot" || fail "no screenshot"
echo "passed: sent ($screenshot)"

# The unit goes away: the next run converts and says that no unit was found.
umount "$unit" || fail "the unit could not be unmounted"
focus_main_window
xdotool key ctrl+o
choose_in_dialog "$lists/Mobile.csv"
wait_for "Mobile.gpi beside its list" test -s "$lists/Mobile.gpi"
wait_for "the no-unit line" status_holds "No GPS unit found, so the GPI files stay beside the lists"
echo "passed: no unit"

close_program
expected=$(printf 'units=mph\r\nalways=False\r\ngpi=True\r\nsend=True\r\n')
[ "$(cat "$program/settings.ini")" = "$expected" ] ||
    fail "settings.ini holds $(od -c "$program/settings.ini")"
echo "PASSED: send_to_unit"
