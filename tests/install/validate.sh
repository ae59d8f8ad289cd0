#!/bin/bash
# Runs a validator on a file and fails on any complaint it marks as a warning or an error.
# Usage: validate.sh <validator> [<argument> ...] <file>. Exits 77 (skipped) when the
# validator is not installed.
set -u
if ! command -v "$1" >/dev/null 2>&1; then
    echo "SKIPPED: $1 is not installed (apt-get install desktop-file-utils appstream)"
    exit 77
fi
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
# desktop-file-validate exits 0 after warnings; appstreamcli marks them "W:".
if printf '%s\n' "$output" | grep -qE '(^|: )(warning|error): |^[WE]: '; then
    echo "FAILED: $1 complained"
    exit 1
fi
exit $status
