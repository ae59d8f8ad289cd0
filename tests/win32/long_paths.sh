#!/bin/bash
# Paths longer than MAX_PATH (260 characters) under Wine:
# - speedvane.exe and speedvane.com declare themselves long-path aware in their manifests;
# - the program in a folder deeper than MAX_PATH, started as speedvane.exe and through
#   speedvane.com, finds its own folder and unit files there, converts lists (GPX and GPI)
#   in such a folder named by their full path, sends a GPI file to a unit mounted in such a
#   folder, and leaves no temporary or lock file.
# Wine has no MAX_PATH limit on files: what fails here is the program's, not the system's.
# Wine starts no process in a current folder that deep (it falls back to C:\windows), so the
# runs start in a short one. Whether Windows itself grants long paths (Windows 10 1607 or
# later, with LongPathsEnabled) can only be seen there.
#
# Usage: long_paths.sh <folder with speedvane.com, speedvane.exe and the unit files>
#        <Wine prefix>
set -euo pipefail

program_folder=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../windows/wine_helpers.sh
source "$here/../windows/wine_helpers.sh"
wine_setup "$2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# ---- The manifests (kept in the executables as text)
for program in speedvane.exe speedvane.com; do
    if ! grep -aq '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
        "$program_folder/$program"; then
        fail "$program's manifest does not declare it long-path aware"
    fi
done

# ---- A folder deeper than MAX_PATH: six folders of 54 characters
deep="$work"
for level in 1 2 3 4 5 6; do
    deep+="/level-$level-$(printf 'x%.0s' $(seq 46))"
done
mkdir -p "$deep/program" "$deep/lists" "$deep/unit/Garmin"
length=$(windows_path "$deep/lists/Fixed.csv" | wc -m)
[ "$length" -gt 260 ] || fail "the test's folder is only $length characters deep"
cp "$program_folder/speedvane.com" "$program_folder/speedvane.exe" "$program_folder/mph.csv" \
    "$program_folder/kph.csv" "$program_folder/speed-camera.bmp" "$deep/program/"
# A Fixed row the delivered table does not have: a distance read from the deep folder's table.
sed -i 's/^"Fixed","30","660",/"Fixed","30","1000",/' "$deep/program/mph.csv"
grep -q '^"Fixed","30","1000",' "$deep/program/mph.csv" ||
    fail "the delivered table has no Fixed row for 30 mph to change"
cat >"$deep/unit/Garmin/GarminDevice.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<Device xmlns="http://www.garmin.com/xmlschemas/GarminDevice/v2">
  <Model><Description>nuvi 2597</Description></Model>
  <MassStorageMode>
    <DataType><Name>CustomPOI</Name><File>
      <Specification><Identifier>GPI0.0</Identifier></Specification>
      <Location><Path>Garmin/POI</Path><FileExtension>gpi</FileExtension></Location>
      <TransferDirection>InputToUnit</TransferDirection>
    </File></DataType>
  </MassStorageMode>
</Device>
XML

# check <case> <program> <list name> <option...>: the list, named by its full path, converts
# with the deep folder's table.
check() {
    local name=$1 program=$2 title=$3
    shift 3
    local lists="$deep/lists" status=0
    printf '%s\r\n' '-0.1234,51.5678,Camera@30,On the bridge' >"$lists/$title"
    (cd "$work" && "$WINE" "$deep/program/$program" --convert --units mph --gpi "$@" \
        "$(windows_path "$lists/$title")") >"$work/out" 2>&1 || status=$?
    local stem=${title%.csv}
    if [ "$status" -ne 0 ]; then
        fail "$name: status $status: $(cat "$work/out")"
    elif ! grep -q '<Proximity>304.88</Proximity>' "$lists/$stem.gpx"; then
        fail "$name: $stem.gpx lacks the deep folder's table's 304.88 m: $(cat "$lists/$stem.gpx")"
    elif [ ! -s "$lists/$stem.gpi" ] || [ ! -f "$lists/$title.old" ] || [ -e "$lists/$title" ]; then
        fail "$name: the files are $(find "$lists" -mindepth 1 -printf '%f ')"
    elif [ -n "$(find "$deep" -name '*.tmp' -o -name '*.lock')" ]; then
        fail "$name: left $(find "$deep" -name '*.tmp' -o -name '*.lock')"
    else
        echo "ok: $name"
    fi
}

check "speedvane.exe converts a list" speedvane.exe Fixed.csv
check "speedvane.com converts a list beyond ASCII" speedvane.com \
    "Fixed K$(printf '\u00f6')ln.csv"
check "a GPI file sent to a unit in such a folder" speedvane.com Fixed-unit.csv \
    "--to-unit=$(windows_path "$deep/unit")"
if ! cmp -s "$deep/unit/Garmin/POI/Fixed-unit.gpi" "$deep/lists/Fixed-unit.gpi"; then
    fail "the unit's Garmin/POI holds $(find "$deep/unit/Garmin" -mindepth 1 -printf '%P ')"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "paths of $length characters work from the program's folder to the unit's"
