#!/usr/bin/env bash
# Instructions the whole program takes to convert the benchmark's list of 1,000,000 lines,
# counted by callgrind: GPX only and GPX with GPI, mph and Standard, in the app preset's build
# (the program as users run it), each with the MD5 of its outputs. On a shared machine times
# move from run to run while the count stays put, so a change of the hot path is judged by it
# and its outputs checked unchanged. A GPI file with a creation time far ahead (2117) lies in
# the folder, so that the new GPI file's time, one second after it, and its MD5 do not move
# with the clock.
#
# Environment: SPEEDVANE_BENCH_LINES (the list's lines, default 1000000), SPEEDVANE_BENCH_DIR
# (a folder for the files, default a new temporary folder, removed after).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
lines=${SPEEDVANE_BENCH_LINES:-1000000}

source bench/bench_common.sh
require_tools cmake ninja g++ valgrind md5sum

release_build speedvane_convert_bench
echo "=== app build ==="
cmake --preset app >/dev/null
cmake --build --preset app --target speedvane
program="$root/build/app/src/ui/speedvane"

open_work_folder speedvane-count
"$root/build/release/bench/speedvane_convert_bench" generate "$lines" "$work/list.csv"
# Header1 of a GPI file: type 0, flags 0, 16 bytes, "GRMREC00", created 0xF0000000.
printf '\000\000\000\000\020\000\000\000GRMREC00\000\000\000\360' >"$work/pin.gpi"

echo
echo "Instructions of 'speedvane --convert --units mph --standard', $lines lines (callgrind)"
for output in gpx gpi; do
    folder="$work/$output"
    mkdir -p "$folder/home"
    cp "$work/list.csv" "$folder/Fixed.csv"
    option=--no-gpi
    files=(Fixed.gpx)
    if [ "$output" = gpi ]; then
        option=--gpi
        files+=(Fixed.gpi)
        cp "$work/pin.gpi" "$folder/pin.gpi"
    fi
    (cd "$folder" && HOME="$folder/home" valgrind --tool=callgrind \
        --callgrind-out-file="$folder/callgrind.out" "$program" --convert --units mph --standard \
        "$option" Fixed.csv >/dev/null 2>"$folder/valgrind.log")
    total=$(sed -n 's/.*Collected : \([0-9]*\)$/\1/p' "$folder/valgrind.log")
    printf "%-12s %15s instructions, %.0f a line\n" "$option" "$total" \
        "$(awk -v t="$total" -v n="$lines" 'BEGIN {print t / n}')"
    (cd "$folder" && md5sum "${files[@]}")
done
echo "(with SPEEDVANE_BENCH_DIR set, callgrind.out stays in its gpx and gpi folders for callgrind_annotate)"
