#!/bin/bash
# The Windows downloads under Wine, in a Wine prefix made for this test alone:
# - the zip unpacked: speedvane.exe and its console launcher speedvane.com start from the
#   folder (--version) and speedvane.exe converts a list with the tables beside it (the
#   portable layout);
# - the installer run silently (/S): the program, its console launcher, its tables, the Start
#   menu entry, the uninstaller and the Apps and features entry are in place; the installed
#   program, started through speedvane.com, converts with a table saved in
#   %APPDATA%\Speedvane (the installed layout) and passes on a usage error's status;
# - the uninstaller run silently: everything the installer put there is gone, and
#   %APPDATA%\Speedvane is left as it was.
#
# Usage: packages.sh <folder with speedvane-VERSION-windows-x64.zip and speedvane-VERSION-setup.exe>
set -euo pipefail

packages=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_helpers.sh
source "$here/wine_helpers.sh"

zip=$(find "$packages" -maxdepth 1 -name 'speedvane-*-windows-x64.zip' | head -n 1)
setup=$(find "$packages" -maxdepth 1 -name 'speedvane-*-setup.exe' | head -n 1)
if [ -z "$zip" ] || [ -z "$setup" ]; then
    echo "FAILED: no Windows zip or installer in $packages (tools/package.sh makes them)"
    exit 1
fi

work=$(mktemp -d)
wine_setup "$work/prefix"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true  # the prefix's Wine server goes with it
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

# convert_in <folder of the list> <program> <expected Proximity line>: converts the worked
# example's first point there and checks the GPX file's distance.
convert_in() {
    local folder=$1 program=$2 expected=$3
    mkdir -p "$folder"
    printf '%s\r\n' '-0.1234,51.5678,Camera@30,On the bridge' >"$folder/Fixed.csv"
    (cd "$folder" && "$WINE" "$program" --convert --units mph Fixed.csv) >"$work/out" 2>&1 ||
        fail "$program --convert: $(cat "$work/out")"
    grep -q "<Proximity>$expected</Proximity>" "$folder/Fixed.gpx" ||
        fail "$program: Fixed.gpx lacks <Proximity>$expected</Proximity>: $(cat "$folder/Fixed.gpx")"
    [ -f "$folder/Fixed.csv.old" ] || fail "$program: the list was not renamed"
}

# ---- The portable folder
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
portable=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)
for file in speedvane.exe speedvane.com mph.csv kph.csv speed-camera.bmp README.txt; do
    [ -f "$portable/$file" ] || fail "the zip lacks $file"
done
version=$("$WINE" "$portable/speedvane.exe" --version | tr -d '\r')
[[ $version == "Speedvane "* ]] || fail "the unpacked program says '$version' for --version"
launched=$("$WINE" "$portable/speedvane.com" --version | tr -d '\r')
[ "$launched" = "$version" ] || fail "the unpacked speedvane.com says '$launched' for --version"
# Fixed at 30 mph: 660 ft in the delivered table, 201.22 m.
convert_in "$work/portable-lists" "$portable/speedvane.exe" 201.22
echo "ok: the unpacked zip starts ($version) and converts with its own tables"

# ---- The installer
"$WINE" "$setup" /S
"$wineserver" -w
installed="$WINEPREFIX/drive_c/Program Files/Speedvane"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Speedvane.lnk"
for file in speedvane.exe speedvane.com README.txt uninstall.exe tables/mph.csv \
    tables/kph.csv tables/speed-camera.bmp; do
    [ -f "$installed/$file" ] || fail "the installer did not put $file into Program Files"
done
[ ! -e "$installed/mph.csv" ] || fail "a table lies beside the installed program"
[ -f "$start_menu" ] || fail "the installer made no Start menu entry"
"$WINE" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Speedvane' \
    >/dev/null 2>&1 || fail "the installer made no Apps and features entry"
version=$("$WINE" "$installed/speedvane.exe" --version | tr -d '\r')
[[ $version == "Speedvane "* ]] || fail "the installed program says '$version' for --version"
# A table the user saved: the installed program reads it from %APPDATA%\Speedvane.
app_data=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -type d \
    -path '*/AppData/Roaming' | head -n 1)
[ -n "$app_data" ] || fail "the Wine prefix has no AppData\\Roaming"
mkdir -p "$app_data/Speedvane"
sed 's/^"Fixed","30","660",/"Fixed","30","1000",/' "$installed/tables/mph.csv" \
    >"$app_data/Speedvane/mph.csv"
grep -q '"Fixed","30","1000",' "$app_data/Speedvane/mph.csv" ||
    fail "the delivered table has no Fixed row for 30 mph to change"
printf 'units=MPH\r\nalways=False\r\n' >"$app_data/Speedvane/settings.ini"
convert_in "$work/installed-lists" "$installed/speedvane.com" 304.88
status=0
"$WINE" "$installed/speedvane.com" --bogus >"$work/out" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "the installed speedvane.com ended a usage error with $status, not 2"
echo "ok: the installer put the program, its console launcher, its tables, a Start menu entry" \
    "and an uninstaller in place; the installed program starts through speedvane.com, reads" \
    "the user's table from %APPDATA%\\Speedvane and passes on its exit status"

# ---- The uninstaller (it runs from a copy of its own, so the Wine server is waited for)
"$WINE" "$installed/uninstall.exe" /S
"$wineserver" -w
[ ! -e "$installed" ] || fail "the uninstaller left $(cd "$installed" && find . | tr '\n' ' ')"
[ ! -e "$start_menu" ] || fail "the uninstaller left the Start menu entry"
if "$WINE" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Speedvane' \
    >/dev/null 2>&1; then
    fail "the uninstaller left the Apps and features entry"
fi
if [ ! -f "$app_data/Speedvane/settings.ini" ] || [ ! -f "$app_data/Speedvane/mph.csv" ]; then
    fail "the uninstaller removed the user's files in %APPDATA%\\Speedvane"
fi
echo "ok: the uninstaller removed what it installed and left %APPDATA%\\Speedvane"
