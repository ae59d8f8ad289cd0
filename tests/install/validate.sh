#!/bin/bash
# Runs a validator on a file and fails on any complaint it marks as a warning or an error.
# Usage: validate.sh <validator> [<argument> ...] <file>. Fails when the validator is not
# installed: a file that went unchecked must not pass.
set -u
if ! command -v "$1" >/dev/null 2>&1; then
    echo "FAILED: $1 is not installed (tools/install-dependencies.sh installs it)"
    exit 1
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
