#!/usr/bin/env bash
# Speed and memory of the point list conversion against the physical limit (cat copying the
# GPX file it wrote) and against GPSBabel writing the same waypoints, at 10,000, 100,000 and
# 1,000,000 lines. Builds with the release preset, prints one table, checks the targets at
# 1,000,000 lines, then times the same million lines through the real window (offscreen), and
# exits non-zero when a target is missed.
#
# Environment: SPEEDVANE_BENCH_RUNS (conversion and cat runs per figure, default 9),
# SPEEDVANE_BENCH_BABEL_RUNS (GPSBabel runs at 10,000 and 100,000 lines, default 5),
# SPEEDVANE_BENCH_BABEL_RUNS_1M (GPSBabel runs at 1,000,000 lines, default 3: about 10 s each),
# SPEEDVANE_BENCH_UNITS (mph or kph, default mph), SPEEDVANE_BENCH_ALERT (standard or always,
# default standard), SPEEDVANE_BENCH_WINDOW (0 leaves out the window timing),
# SPEEDVANE_BENCH_DIR (a folder for the lists, default a new temporary folder, removed after),
# SPEEDVANE_BENCH_TABLES (the folder of the unit files, default the delivered data/; a saved
# copy keeps the output comparable while the delivered tables change).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

runs=${SPEEDVANE_BENCH_RUNS:-9}
babel_runs_small=${SPEEDVANE_BENCH_BABEL_RUNS:-5}
babel_runs_1m=${SPEEDVANE_BENCH_BABEL_RUNS_1M:-3}
units=${SPEEDVANE_BENCH_UNITS:-mph}
alert=${SPEEDVANE_BENCH_ALERT:-standard}
tables=$(cd "${SPEEDVANE_BENCH_TABLES:-data}" && pwd)
sizes=(10000 100000 1000000)

source bench/bench_common.sh
require_tools cmake ninja g++ gpsbabel hyperfine awk

release_build speedvane_convert_bench speedvane_micro_bench
driver="$root/build/release/bench/speedvane_convert_bench"

open_work_folder speedvane-bench

results="$work/results.txt"
: >"$results"
load_before=$(machine_load)
for lines in "${sizes[@]}"; do
    folder="$work/$lines"
    mkdir -p "$folder"
    cd "$folder"
    echo "=== $lines lines ==="
    "$driver" generate "$lines" list.csv
    # The type "Fixed" of the delivered tables occurs in the file title, as in real use.
    convert_prepare="cp list.csv Fixed.csv && rm -f Fixed.gpx Fixed.csv.old"
    convert_command="'$driver' convert Fixed.csv '$tables' $units $alert '$folder/convert.log'"
    cat_prepare="rm -f copy.gpx"
    cat_command="cat Fixed.gpx > copy.gpx"

    # One untimed round first, so that every timed run finds the files in the page cache.
    eval "$convert_prepare"
    eval "$convert_command" >/dev/null
    eval "$cat_prepare" && eval "$cat_command"
    : >convert.log
    : >convert.times
    : >cat.times
    # Conversion and cat alternate, so that both see the same state of the machine.
    for ((run = 1; run <= runs; run++)); do
        time_once "$convert_prepare" "$convert_command" >>convert.times
        time_once "$cat_prepare" "$cat_command" >>cat.times
    done

    # GPSBabel on the same waypoints with the distances the conversion wrote.
    "$driver" unicsv Fixed.gpx babel.csv >/dev/null
    babel_runs=$babel_runs_small
    if [ "$lines" -ge 1000000 ]; then
        babel_runs=$babel_runs_1m
    fi
    babel_prepare="rm -f babel.gpx"
    babel_command="gpsbabel -i unicsv -f babel.csv -o gpx,garminextensions=1 -F babel.gpx"
    : >babel.times
    for ((run = 1; run <= babel_runs; run++)); do
        time_once "$babel_prepare" "$babel_command" >>babel.times
    done
    ours=$(grep -c '<Proximity>' Fixed.gpx || true)
    theirs=$(grep -c 'Proximity>' babel.gpx || true)
    if [ "$ours" != "$theirs" ]; then
        echo "GPSBabel wrote $theirs proximity distances, the conversion $ours" >&2
        exit 1
    fi

    gpx_bytes=$(stat -c %s Fixed.gpx)
    convert_s=$(median <convert.times)
    core_s=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' convert.log | median)
    rss_kib=$(sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p' convert.log | median)
    cat_s=$(median <cat.times)
    babel_s=$(median <babel.times)
    echo "$lines $gpx_bytes $convert_s $core_s $cat_s $babel_s $babel_runs $rss_kib" >>"$results"
    rm -f Fixed.gpx copy.gpx babel.gpx Fixed.csv.old
    cd "$root"
done

echo
echo "Speedvane conversion benchmark: $units, $alert alert type, $units.csv from $tables"
echo "cores: $(nproc), $(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)"
echo "load average (1 minute): $load_before when the timed runs began, $(machine_load) after them"
echo "median of $runs runs (GPSBabel: $babel_runs_small, at 1,000,000 lines $babel_runs_1m); times are whole"
echo "processes measured by hyperfine; 'core s' is the conversion alone, timed inside the driver"
echo
awk '
    BEGIN {
        printf "%9s %8s %8s %8s %11s %8s %8s %8s %9s %10s %9s\n", "lines", "GPX MB", "conv s",
               "core s", "lines/s", "MB/s", "cat s", "conv/cat", "gpsbabel", "babel/conv",
               "peak MB"
    }
    {
        mb = $2 / 1e6
        printf "%9d %8.1f %8.4f %8.4f %11.0f %8.1f %8.4f %8.2f %9.3f %10.1f %9.2f\n", $1, mb, $3,
               $4, $1 / $3, mb / $3, $5, $3 / $5, $6, $6 / $3, $8 * 1024 / 1e6
    }
' "$results"
echo

# Targets at 1,000,000 lines, from the figures above.
read -r _ _ convert_1m _ cat_1m babel_1m _ rss_1m < <(grep '^1000000 ' "$results")
read -r _ _ _ _ _ _ _ rss_100k < <(grep '^100000 ' "$results")
status=0
check "conversion <= 1.5 x cat of its output ($(awk -v a="$convert_1m" -v b="$cat_1m" 'BEGIN {printf "%.2f", a / b}') x)" \
    "$(awk -v a="$convert_1m" -v b="$cat_1m" 'BEGIN {print (a <= 1.5 * b) ? 1 : 0}')"
check "conversion >= 6 x faster than GPSBabel ($(awk -v a="$babel_1m" -v b="$convert_1m" 'BEGIN {printf "%.1f", a / b}') x)" \
    "$(awk -v a="$babel_1m" -v b="$convert_1m" 'BEGIN {print (a >= 6 * b) ? 1 : 0}')"
check "peak memory < 16 MB ($(awk -v k="$rss_1m" 'BEGIN {printf "%.2f", k * 1024 / 1e6}') MB)" \
    "$(awk -v k="$rss_1m" 'BEGIN {print (k * 1024 < 16e6) ? 1 : 0}')"
check "peak memory grows < 1 MB from 100,000 to 1,000,000 lines ($(awk -v a="$rss_100k" -v b="$rss_1m" 'BEGIN {printf "%+.3f", (b - a) * 1024 / 1e6}') MB)" \
    "$(awk -v a="$rss_100k" -v b="$rss_1m" 'BEGIN {print ((b - a) * 1024 < 1e6) ? 1 : 0}')"

# Many small lists in one folder in one batch run, without and with Also Write GPI: the time
# per list stays the same as the folder fills (each folder is looked at once a run, for
# leftover temporary files and for the creation times of its GPI files, not once a list).
echo
echo "=== one batch of many lists in one folder (20 lines each, median of 3) ==="
printf "%7s %5s %9s %11s\n" "lists" "GPI" "batch s" "ms a list"
batch_log="$work/batch.log"
: >"$batch_log"
for gpi in no gpi; do
    for count in 1000 2000 5000; do
        for _ in 1 2 3; do
            rm -rf "$work/batch"
            # shellcheck disable=SC2046  # the optional word is meant to vanish
            build/release/bench/speedvane_convert_bench batch "$count" "$work/batch" "$tables" \
                $([ "$gpi" = gpi ] && echo gpi) |
                sed -n 's/^lists=\([0-9]*\) converted=[0-9]* seconds=\([0-9.]*\)$/\2/p'
        done | median |
            awk -v n="$count" -v g="$gpi" '{printf "%7d %5s %9.3f %11.3f\n", n, g, $1, $1 * 1000 / n}' |
            tee -a "$batch_log"
        rm -rf "$work/batch"
    done
    per_list_1000=$(awk -v g="$gpi" '$1 == 1000 && $2 == g {print $4}' "$batch_log")
    per_list_5000=$(awk -v g="$gpi" '$1 == 5000 && $2 == g {print $4}' "$batch_log")
    check "GPI $gpi: a list of 5,000 takes at most 2 x a list of 1,000 ($(awk -v a="$per_list_5000" -v b="$per_list_1000" 'BEGIN {printf "%.2f", a / b}') x)" \
        "$(awk -v a="$per_list_5000" -v b="$per_list_1000" 'BEGIN {print (a <= 2 * b) ? 1 : 0}')"
done

# The same million lines through the real window: the event pump's share of a long conversion,
# and the window's turns during it (Qt's offscreen platform, release build).
if [ "${SPEEDVANE_BENCH_WINDOW:-1}" != 0 ]; then
    echo
    echo "=== the window (offscreen), release build ==="
    cmake --build --preset release --target ui_responsiveness_tests >/dev/null
    window_log="$work/window.log"
    if ctest --test-dir build/release -R '^ui\.LongConversionTest\.' -V >"$window_log" 2>&1; then
        window_verdict=1
    else
        window_verdict=0
    fi
    sed -n 's/^[0-9]*: \([0-9]* lines.*\)$/\1/p' "$window_log"
    check "through the window <= 1.25 x the core, turns at most 50 ms apart" "$window_verdict"
    [ "$window_verdict" = 1 ] || tail -n 30 "$window_log"
fi
exit "$status"
