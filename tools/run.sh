#!/usr/bin/env bash
# Installs what is missing, builds Speedvane optimised and starts it from its build folder,
# with the delivered unit files beside the executable.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-dependencies.sh --run-only
cmake --preset app
cmake --build --preset app --target speedvane

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Speedvane is a desktop program and needs a display, but none is set (DISPLAY is empty)." >&2
    echo "Run this command in a desktop session, or over ssh -X." >&2
    exit 1
fi
exec build/app/src/ui/speedvane
