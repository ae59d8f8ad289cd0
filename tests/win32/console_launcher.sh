#!/bin/bash
# speedvane.com under Wine: the console program a command prompt runs for a bare `speedvane`.
# - its exit status is speedvane.exe's (0, 1 and 2), started directly and from cmd.exe;
# - at an interactive prompt (cmd.exe reading its commands), the program's output comes
#   before the next command's and %errorlevel% holds its status, where a window program is
#   neither waited for nor heard;
# - arguments with blanks, quotes and characters beyond the Western code page (outside the
#   Basic Multilingual Plane too) reach speedvane.exe as typed;
# - without speedvane.exe beside it, it says so and ends with 1.
#
# Usage: console_launcher.sh <folder with speedvane.com, speedvane.exe and the unit files>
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

# A folder of lists: one that converts, with blanks in its name.
lists="$work/lists"
reset_lists() {
    rm -rf "$lists"
    mkdir -p "$lists"
    printf '%s\r\n' '-0.1234,51.5678,Camera@30,On the bridge' >"$lists/Red light.csv"
}

# ---- Exit status, started directly and through cmd.exe's search (PATHEXT takes .COM first)
# name | arguments (one word each, as cmd.exe gets them typed) | status | text on out or err
cases=(
    "version|--version|0|Speedvane "
    "a list that fails|--convert --units mph missing.csv|1|Not converted 'missing.csv'"
    "usage error|--bogus|2|unknown option '--bogus'"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name arguments expected text <<<"$row"
    read -r -a words <<<"$arguments"
    for how in direct cmd; do
        reset_lists
        status=0
        if [ "$how" = direct ]; then
            (cd "$lists" && "$WINE" "$program_folder/speedvane.com" "${words[@]}") \
                >"$work/out" 2>&1 || status=$?
        else
            # cmd.exe finds `speedvane` on PATH, where speedvane.exe lies beside it.
            (cd "$lists" && WINEPATH=$(windows_path "$program_folder") \
                "$WINE" cmd /c "speedvane $arguments") >"$work/out" 2>&1 || status=$?
        fi
        if [ "$status" -ne "$expected" ]; then
            fail "$name ($how): status $status, not $expected: $(cat "$work/out")"
        elif ! grep -qF "$text" "$work/out"; then
            fail "$name ($how): no '$text' in: $(cat "$work/out")"
        else
            echo "ok: $name ($how): status $status"
        fi
    done
done

version=$("$WINE" "$program_folder/speedvane.exe" --version | tr -d '\r')

# ---- An interactive prompt: cmd.exe reads its commands (from a file: it reads a pipe in
# blocks and would lose the lines after the first command). A quoted argument with escaped
# quotes reaches the program as cmd.exe passes it on, and its usage error shows it.
reset_lists
printf '%s\r\n' 'speedvane --convert --units mph "Red light.csv" missing.csv' \
    'echo after %errorlevel%' 'speedvane --convert --units "x \"y\"  z\\"' \
    'echo after %errorlevel%' 'speedvane --version' 'echo after %errorlevel%' \
    >"$work/commands.txt"
(cd "$lists" && WINEPATH=$(windows_path "$program_folder") "$WINE" cmd \
    <"$work/commands.txt") >"$work/prompt" 2>&1 || true
# The prompt ("Z:\...>") taken off; the lines that matter, in the order they came.
tr -d '\r' <"$work/prompt" | sed 's/^[A-Z]:\\[^>]*>//' >"$work/prompt.lf"
seen=$(grep -E "^(Converted |Not converted |Error : |speedvane: |Speedvane |after [0-9]+$)" \
    "$work/prompt.lf" || true)
expected_lines="Converted 'Red light.csv' - 1 Items
Not converted 'missing.csv': File not found
Error : File not found: 'missing.csv' is not there: check its name and folder
after 1
speedvane: --units takes mph or kph, not 'x \"y\"  z\\'
after 2
$version
after 0"
if [ "$seen" != "$expected_lines" ]; then
    fail "at the prompt, the output and %errorlevel% came as:
$seen
instead of:
$expected_lines
whole output:
$(cat "$work/prompt.lf")"
else
    echo "ok: at an interactive prompt the program's lines come before the next command's," \
        "%errorlevel% holds its status, and a quoted argument arrives as typed"
fi
[ -f "$lists/Red light.gpx" ] || fail "at the prompt, 'Red light.gpx' was not written"

# ---- Arguments as typed
odd='a "b" K\u00f6ln \u6771\u4eac \U0001F697'
odd=$(printf '%b' "$odd")
for program in speedvane.com speedvane.exe; do
    status=0
    "$WINE" "$program_folder/$program" --convert --units "$odd" >"$work/out" 2>&1 || status=$?
    if [ "$status" -ne 2 ] || ! grep -qF "not '$odd'" "$work/out"; then
        fail "$program --units '$odd': status $status: $(cat "$work/out")"
    fi
done
reset_lists
named=$(printf '%b' 'K\u00f6ln \u6771\u4eac \U0001F697 Fixed.csv')
mv "$lists/Red light.csv" "$lists/$named"
status=0
(cd "$lists" && "$WINE" "$program_folder/speedvane.com" --convert --units mph "$named") \
    >"$work/out" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -qF "Converted '$named'" "$work/out" ||
    [ ! -f "$lists/${named%.csv}.gpx" ]; then
    fail "the list '$named' did not convert under its name: status $status: $(cat "$work/out")"
fi
[ "$failures" -ne 0 ] || echo "ok: arguments with blanks, quotes and characters beyond the" \
    "Western code page reach speedvane.exe as typed"

# ---- Alone, without the program
mkdir -p "$work/alone"
cp "$program_folder/speedvane.com" "$work/alone/"
status=0
"$WINE" "$work/alone/speedvane.com" --version >"$work/out" 2>&1 || status=$?
if [ "$status" -ne 1 ] || ! grep -qF "speedvane.exe" "$work/out"; then
    fail "speedvane.com without speedvane.exe: status $status: $(cat "$work/out")"
else
    echo "ok: speedvane.com without speedvane.exe says so: $(tr -d '\r' <"$work/out")"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "speedvane.com passes on the command line, the output and the exit status"
