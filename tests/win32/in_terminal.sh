#!/bin/bash
# Runs a command with a pseudo-terminal as its standard input and output (util-linux's
# script), as a command prompt's window would give it: Wine's console passes Ctrl+C and
# Ctrl+Break on to the programs attached to it only when it is a terminal's. The command's
# exit status is the script's; its output is shown as the terminal wrote it.
# Usage: in_terminal.sh COMMAND [ARGUMENT...]
# Exits 77 (skipped) when no pseudo-terminal can be had.
set -u

if ! script -qec true /dev/null </dev/null >/dev/null 2>&1; then
    echo "SKIPPED: no pseudo-terminal for the console (script from util-linux)"
    exit 77
fi
command=$(printf '%q ' "$@")
# A terminal needs a type; a bare environment has none.
TERM=${TERM:-dumb} exec script -qec "$command" /dev/null </dev/null
