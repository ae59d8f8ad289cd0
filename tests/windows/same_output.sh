#!/bin/bash
# speedvane.exe under Wine converts the worked example, the delivered sample lists and a list
# of 100,000 points to exactly the bytes the Linux program writes: the GPX files, and the GPI
# files beside them.
# Both programs run from a portable folder of their own (the executable and the delivered
# unit files), on copies of the same lists. A GPI file records when it was made, but one
# second later than every GPI file already in its folder: a GPI file of a fixed time put
# there first gives both programs the same clock.
#
# Usage: same_output.sh <Windows build folder> <Linux speedvane executable>
set -euo pipefail

windows_build=$(cd "$1" && pwd)
linux_program=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
# shellcheck source=wine_helpers.sh
source "$here/wine_helpers.sh"
wine_setup "$windows_build/wine-prefix"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for system in linux windows; do
    mkdir -p "$work/$system/program"
    cp "$source_dir"/data/mph.csv "$source_dir"/data/kph.csv "$source_dir"/data/speed-camera.bmp \
        "$work/$system/program/"
done
cp "$linux_program" "$work/linux/program/speedvane"
cp "$windows_build/src/win32/speedvane.exe" "$work/windows/program/"

# Header1 of a GPI file made at 0xF0000000 Garmin seconds (in 2117): the clock of both runs.
write_clock_gpi() {
    printf '\0\0\0\0\x0c\0\0\0GRMREC00\0\0\0\xf0' >"$1/clock.gpi"
}

failures=0
# check <case name> <list file> <list's name in the run> <options...>
check() {
    local name=$1 list=$2 title=$3
    shift 3
    local system status
    for system in linux windows; do
        rm -rf "$work/$system/lists"
        mkdir -p "$work/$system/lists"
        cp "$list" "$work/$system/lists/$title"
        write_clock_gpi "$work/$system/lists"
    done
    status=0
    (cd "$work/linux/lists" && "$work/linux/program/speedvane" --convert "$@" "$title") \
        >"$work/linux.out" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAILED: $name: the Linux program ended with $status: $(cat "$work/linux.out")"
        failures=$((failures + 1))
        return
    fi
    status=0
    (cd "$work/windows/lists" && "$WINE" "$work/windows/program/speedvane.exe" --convert "$@" \
        "$title") >"$work/windows.out" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAILED: $name: speedvane.exe ended with $status: $(cat "$work/windows.out")"
        failures=$((failures + 1))
        return
    fi
    local linux_files windows_files
    linux_files=$(cd "$work/linux/lists" && ls)
    windows_files=$(cd "$work/windows/lists" && ls)
    if [ "$linux_files" != "$windows_files" ]; then
        echo "FAILED: $name: the files differ: Linux ${linux_files//$'\n'/ }," \
            "Windows ${windows_files//$'\n'/ }"
        failures=$((failures + 1))
        return
    fi
    local file compared=""
    for file in $linux_files; do
        case "$file" in
            *.gpx | *.gpi | *.old) ;;
            *) continue ;;
        esac
        if ! cmp "$work/linux/lists/$file" "$work/windows/lists/$file"; then
            echo "FAILED: $name: $file differs"
            failures=$((failures + 1))
            return
        fi
        compared+=" $file"
    done
    case "$compared" in
        *.gpx*) ;;
        *)
            echo "FAILED: $name: no GPX file was written"
            failures=$((failures + 1))
            return
            ;;
    esac
    echo "ok: $name:$compared byte for byte"
}

worked_example="$work/worked-example.csv"
printf '%s\r\n' '; speed cameras' '-0.1234,51.5678,Camera@30,On the bridge' \
    '-0.2000,51.6000,Junction' '-0.3000,51.7000' >"$worked_example"

check "worked example, mph, Standard" "$worked_example" Fixed.csv --units mph --standard --gpi
check "worked example, mph, Always Shown" "$worked_example" Fixed.csv --units mph --always-shown \
    --gpi
check "worked example, kph, without GPI" "$worked_example" Fixed.csv --units kph --no-gpi
check "sample list Fixed-cameras-mph" "$source_dir/data/examples/Fixed-cameras-mph.csv" \
    Fixed-cameras-mph.csv --units mph --gpi
check "sample list Mobile-cameras-kph" "$source_dir/data/examples/Mobile-cameras-kph.csv" \
    Mobile-cameras-kph.csv --units kph --gpi
check "sample list with a name beyond ASCII" "$source_dir/data/examples/Mobile-cameras-kph.csv" \
    "Mobile-Straße-kph.csv" --units kph --gpi
# Large enough for the GPI file's areas and records to be made on several threads.
large_list="$work/large.csv"
LC_ALL=C awk 'BEGIN {
    for (i = 0; i < 100000; i++)
        printf "%.6f,%.6f,Camera %d@%d,Road %d\r\n", -10 + (i * 7919 % 40000) / 1000,
            35 + (i * 104729 % 25000) / 1000, i, 30 + 10 * (i % 5), i % 97
}' >"$large_list"
check "a list of 100,000 points" "$large_list" Fixed.csv --units mph --standard --gpi

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "speedvane.exe writes the Linux program's bytes in every case"
