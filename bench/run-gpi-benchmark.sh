#!/usr/bin/env bash
# Speed and memory of the GPI file: a conversion that writes GPX and GPI at 1,000,000 lines
# against cat of both outputs, with its peak memory; the GPI writer at 40,000 points against
# GPSBabel's garmin_gpi writer on the same points, side by side in one run. Builds with the
# release preset, prints one table, checks the targets, and exits non-zero when one is missed.
#
# Environment: SPEEDVANE_BENCH_RUNS (runs per figure, default 9), SPEEDVANE_BENCH_BABEL_RUNS
# (GPSBabel runs at 40,000 points, default 3: about 20 s each), SPEEDVANE_BENCH_DIR (a folder
# for the files, default a new temporary folder, removed after).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

runs=${SPEEDVANE_BENCH_RUNS:-9}
babel_runs=${SPEEDVANE_BENCH_BABEL_RUNS:-3}

source bench/bench_common.sh
require_tools cmake ninja g++ gpsbabel hyperfine awk

release_build speedvane_gpi_bench speedvane_convert_bench
driver="$root/build/release/bench/speedvane_gpi_bench"
lists="$root/build/release/bench/speedvane_convert_bench"

open_work_folder speedvane-gpi-bench
cd "$work"
load_before=$(machine_load)

# 40,000 points: the writer and GPSBabel's writer, alternating, on the same points (GPSBabel
# reads them from GPX with the GpxExtensions v3 Proximity, the form it takes).
echo "=== 40,000 points ==="
"$driver" gpx 40000 points.gpx
: >write40k.times
: >babel40k.times
"$driver" write 40000 ours.gpi >/dev/null
for ((run = 1; run <= runs; run++)); do
    time_once "rm -f ours.gpi" "'$driver' write 40000 ours.gpi" >>write40k.times
    if [ "$run" -le "$babel_runs" ]; then
        time_once "rm -f babel.gpi" \
            "gpsbabel -i gpx -f points.gpx -o garmin_gpi,alerts=1,units=s,category=Fixed -F babel.gpi" \
            >>babel40k.times
    fi
done
ours_points=$(gpsbabel -i garmin_gpi -f ours.gpi -o unicsv -F - | tail -n +2 | wc -l)
babel_points=$(gpsbabel -i garmin_gpi -f babel.gpi -o unicsv -F - | tail -n +2 | wc -l)
if [ "$ours_points" != 40000 ] || [ "$babel_points" != 40000 ]; then
    echo "GPSBabel reads $ours_points points from ours and $babel_points from its own" >&2
    exit 1
fi
write40k=$(median <write40k.times)
babel40k=$(median <babel40k.times)

# 1,000,000 lines: the conversion with and without its GPI file, and cat of both outputs, in
# turn, each on a fresh copy of the list (the conversion renames it).
echo "=== 1,000,000 lines ==="
"$lists" generate 1000000 list.csv
prepare="cp list.csv Fixed.csv && rm -f Fixed.gpx Fixed.gpi Fixed.csv.old"
"$driver" convert Fixed.csv "$root/data" gpi >/dev/null 2>&1 || true
eval "$prepare"
"$driver" convert Fixed.csv "$root/data" gpi >/dev/null
cp Fixed.gpx kept.gpx
cp Fixed.gpi kept.gpi
: >gpi1m.log
: >gpi1m.times
: >nogpi1m.times
: >cat1m.times
for ((run = 1; run <= runs; run++)); do
    time_once "$prepare" "'$driver' convert Fixed.csv '$root/data' gpi '$work/gpi1m.log'" \
        >>gpi1m.times
    time_once "$prepare" "'$driver' convert Fixed.csv '$root/data' nogpi" >>nogpi1m.times
    time_once "rm -f copy.gpx copy.gpi" "cat kept.gpx > copy.gpx && cat kept.gpi > copy.gpi" \
        >>cat1m.times
done
gpi1m=$(median <gpi1m.times)
nogpi1m=$(median <nogpi1m.times)
cat1m=$(median <cat1m.times)
rss1m=$(sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p' gpi1m.log | median)
gpx_bytes=$(stat -c %s kept.gpx)
gpi_bytes=$(stat -c %s kept.gpi)
gpi_points=$(gpsbabel -i garmin_gpi -f kept.gpi -o unicsv -F - | tail -n +2 | wc -l)
gpx_points=$(grep -c '^<wpt ' kept.gpx || true)
if [ "$gpi_points" != "$gpx_points" ]; then
    echo "GPSBabel reads $gpi_points points from the GPI file, the GPX file has $gpx_points" >&2
    exit 1
fi

echo
echo "Speedvane GPI writer benchmark; median of $runs runs (GPSBabel: $babel_runs)"
echo "cores: $(nproc), $(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)"
echo "load average (1 minute): $load_before when the timed runs began, $(machine_load) after them"
echo
printf "%-50s %10s\n" "figure" "value"
printf "%-50s %10.1f\n" "1,000,000 lines: GPX MB" "$(awk -v b="$gpx_bytes" 'BEGIN {print b / 1e6}')"
printf "%-50s %10.1f\n" "1,000,000 lines: GPI MB ($gpi_points points)" "$(awk -v b="$gpi_bytes" 'BEGIN {print b / 1e6}')"
printf "%-50s %10.4f\n" "1,000,000 lines: conversion, GPX only, s" "$nogpi1m"
printf "%-50s %10.4f\n" "1,000,000 lines: conversion, GPX and GPI, s" "$gpi1m"
printf "%-50s %10.4f\n" "1,000,000 lines: cat of both outputs, s" "$cat1m"
printf "%-50s %10.2f\n" "1,000,000 lines: GPX and GPI / cat" "$(awk -v a="$gpi1m" -v b="$cat1m" 'BEGIN {print a / b}')"
printf "%-50s %10.2f\n" "1,000,000 lines: peak MB, GPX and GPI" "$(awk -v k="$rss1m" 'BEGIN {print k * 1024 / 1e6}')"
printf "%-50s %10.4f\n" "40,000 points: GPI writer process, s" "$write40k"
printf "%-50s %10.3f\n" "40,000 points: gpsbabel garmin_gpi, s" "$babel40k"
printf "%-50s %10.1f\n" "40,000 points: gpsbabel / GPI writer" "$(awk -v a="$babel40k" -v b="$write40k" 'BEGIN {print a / b}')"
echo

status=0
check "1,000,000 lines: GPX and GPI <= 2.5 x cat of both ($(awk -v a="$gpi1m" -v b="$cat1m" 'BEGIN {printf "%.2f", a / b}') x)" \
    "$(awk -v a="$gpi1m" -v b="$cat1m" 'BEGIN {print (a <= 2.5 * b) ? 1 : 0}')"
check "1,000,000 lines: peak memory < 100 MB ($(awk -v k="$rss1m" 'BEGIN {printf "%.1f", k * 1024 / 1e6}') MB)" \
    "$(awk -v k="$rss1m" 'BEGIN {print (k * 1024 < 100e6) ? 1 : 0}')"
check "40,000 points: at least 50 x faster than GPSBabel ($(awk -v a="$babel40k" -v b="$write40k" 'BEGIN {printf "%.0f", a / b}') x)" \
    "$(awk -v a="$babel40k" -v b="$write40k" 'BEGIN {print (a >= 50 * b) ? 1 : 0}')"
exit "$status"
