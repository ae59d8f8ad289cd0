#!/usr/bin/env bash
# Soak run: converts COUNT (default 200) generated point lists of mixed good and bad content
# in one batch run (fuzz/soak_driver.cpp, built with the sanitizers into build/fuzz), then
# checks what is left on disk:
#   - every good list gave a GPX file that xmllint accepts against the GPX 1.1 and GpxExtensions
#     v2 schemas (tests/data/schemas) and was renamed to <list>.old unchanged;
#   - every bad list is still there, unchanged and not renamed, an earlier GPX file beside it
#     is unchanged, one status line says it was not converted, and one error box was shown
#     for it, naming the list (and the unit file's row when the table is at fault);
#   - no temporary file (.<target>.<hex>.tmp) remains.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-200}
build=build/fuzz
schema=tests/data/schemas/gpx-with-garmin-v2.xsd
if ! command -v xmllint >/dev/null; then
    echo "FAIL: xmllint is not installed (tools/install-dependencies.sh installs it)"
    exit 1
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target soak_driver

work=$(mktemp -d "${TMPDIR:-/tmp}/speedvane-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/fuzz/soak_driver" "$work" "$count"

problems=0
problem() {
    echo "FAIL: $*"
    problems=$((problems + 1))
}

xmllint_check=(xmllint --noout --nonet --schema "$schema")
echo "checking GPX files against $schema"

good=0
bad=0
gpx_files=()
while read -r title kind; do
    stem=${title%????}
    if [ "$kind" = good ]; then
        good=$((good + 1))
        [ -e "$work/$title" ] && problem "$title: good list was not renamed"
        cmp -s "$work/originals/$title" "$work/$title.old" ||
            problem "$title: $title.old is missing or differs from the list"
        if [ -f "$work/$stem.gpx" ]; then
            gpx_files+=("$work/$stem.gpx")
        else
            problem "$title: no GPX file"
        fi
        grep -qF "'$title'" "$work/messages.txt" && problem "$title: an error box for a good list"
    else
        bad=$((bad + 1))
        cmp -s "$work/originals/$title" "$work/$title" || problem "$title: bad list changed or gone"
        [ -e "$work/$title.old" ] && problem "$title: bad list was renamed"
        if [ -e "$work/originals/$stem.gpx" ]; then
            cmp -s "$work/originals/$stem.gpx" "$work/$stem.gpx" ||
                problem "$title: the earlier GPX file was damaged"
        else
            [ -e "$work/$stem.gpx" ] && problem "$title: a GPX file was left for a bad list"
        fi
        # Its one error box names the list, also when the table is at fault ("in row 5 of
        # 'mph.csv' while converting '<title>'"); so does its status line.
        boxes=$(grep -cF "'$title'" "$work/messages.txt" || true)
        [ "$boxes" -eq 1 ] || problem "$title: $boxes error boxes name it, expected 1"
        noted=$(grep -cF "Not converted '$title':" "$work/status.txt" || true)
        [ "$noted" -eq 1 ] || problem "$title: $noted status lines say it was not converted"
    fi
done <"$work/expected.txt"

total_boxes=$(wc -l <"$work/messages.txt")
[ "$total_boxes" -eq "$bad" ] || problem "$total_boxes error boxes for $bad bad lists"
converted=$(grep -c "^Converted '" "$work/status.txt" || true)
[ "$converted" -eq "$good" ] || problem "$converted status lines for $good good lists"

if [ ${#gpx_files[@]} -gt 0 ]; then
    if ! "${xmllint_check[@]}" "${gpx_files[@]}" >"$work/xmllint.log" 2>&1; then
        grep -v ' validates$' "$work/xmllint.log" | head -20
        problem "xmllint rejected GPX files"
    fi
fi

leftovers=$(find "$work" -maxdepth 1 -name '.*.tmp' | wc -l)
[ "$leftovers" -eq 0 ] || problem "$leftovers temporary files left behind"

echo "soak: $good good lists converted and renamed, $bad bad lists left as they were," \
    "${#gpx_files[@]} GPX files checked by xmllint, $leftovers temporary files"
if [ "$problems" -ne 0 ]; then
    echo "soak run failed: $problems problems"
    exit 1
fi
echo "soak run passed"
