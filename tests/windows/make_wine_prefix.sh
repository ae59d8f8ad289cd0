#!/bin/bash
# Makes the Windows build's Wine prefix before its tests start, as every script that shares
# the prefix would on its first use (tests/windows/wine_helpers.sh).
#
# Usage: make_wine_prefix.sh <Wine prefix>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_helpers.sh
source "$here/wine_helpers.sh"
wine_setup "$1"
