#!/usr/bin/env bash
# Builds the libFuzzer targets with the fuzz preset (clang 14, AddressSanitizer +
# UndefinedBehaviorSanitizer, into build/fuzz) and runs each for SECONDS (default 60) on a
# scratch copy of its seed corpus in fuzz/corpus/<target>. Exits non-zero on any crash, leak, timeout, out-of-memory or
# sanitizer report; the input that caused it is kept under build/fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build/fuzz
targets=(field_reader_fuzz number_reading_fuzz point_list_conversion_fuzz unit_file_fuzz
         settings_file_fuzz scan_forms_fuzz conversion_differential_fuzz gpi_writer_fuzz
         bmp_reader_fuzz)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

# The targets write their scratch files into TMPDIR; a memory file system keeps the many
# small writes and syncs of the unit file and settings saves fast.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
summary=""
for target in "${targets[@]}"; do
    corpus="$build/run/$target/corpus"
    artifacts="$build/artifacts/$target/"
    log="$build/run/$target/fuzz.log"
    rm -rf "$build/run/$target"
    mkdir -p "$corpus" "$artifacts"
    cp fuzz/corpus/"$target"/* "$corpus"/
    seeds=$(find "$corpus" -type f | wc -l)
    echo "=== $target: $seconds s from $seeds seeds ==="
    status=0
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" \
        >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    reached=$(find "$corpus" -type f | wc -l)
    # Any sanitizer report counts, even one that did not end the run.
    if grep -qE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|invariant broken' \
        "$log"; then
        if [ "$status" -eq 0 ]; then status=1; fi
    fi
    if [ "$status" -ne 0 ]; then
        failed+=("$target")
        tail -n 60 "$log"
        echo "--- $target FAILED (exit $status); inputs kept in $artifacts"
    fi
    summary+=$(printf '%-28s %8s runs  corpus %4d (from %d seeds)  %s' "$target" "${runs:-?}" \
        "$reached" "$seeds" "$([ "$status" -eq 0 ] && echo ok || echo FAILED)")$'\n'
done

echo "=== fuzzing summary, $seconds s a target ==="
printf '%s' "$summary"
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing failed: ${failed[*]}"
    exit 1
fi
