# shellcheck shell=bash
# Sourced by the benchmark scripts, from the project's root: the tools they need, the release
# build of their drivers, a folder for their files, and the timing and verdict helpers.

# Stops with exit status 2 when a tool the benchmark needs is missing.
require_tools() {
    local missing=() tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "missing: ${missing[*]} (tools/install-dependencies.sh installs them)" >&2
        exit 2
    fi
}

# Builds the given targets with the release preset (optimised, link-time optimisation).
release_build() {
    echo "=== release build ==="
    cmake --preset release >/dev/null
    cmake --build --preset release --target "$@"
}

# Sets work to SPEEDVANE_BENCH_DIR, or to a new temporary folder named after $1 that is
# removed at exit.
open_work_folder() {
    if [ -n "${SPEEDVANE_BENCH_DIR:-}" ]; then
        work=$SPEEDVANE_BENCH_DIR
        mkdir -p "$work"
    else
        work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
        trap 'rm -rf "$work"' EXIT
    fi
}

# One timed run through hyperfine (which subtracts the shell's start-up); prints seconds.
time_once() {
    local prepare=$1 command=$2 json="$work/run.json"
    hyperfine --runs 1 --style none --export-json "$json" --prepare "$prepare" "$command" \
        >/dev/null 2>&1
    grep -o '"median": *[0-9.e+-]*' "$json" | head -n 1 | awk '{print $2}'
}

# The machine's load average over the last minute, for the heading of a table: on a shared
# machine the figures move with it, and a table that does not say it cannot be compared.
machine_load() {
    cut -d ' ' -f 1 /proc/loadavg 2>/dev/null || echo unknown
}

median() {
    sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# Prints PASS or FAIL for a target; a missed one sets status (which the script starts at 0)
# to 1.
check() {
    local name=$1 verdict=$2
    if [ "$verdict" = 1 ]; then
        echo "PASS  $name"
    else
        echo "FAIL  $name"
        # shellcheck disable=SC2034  # the sourcing script's exit status
        status=1
    fi
}
