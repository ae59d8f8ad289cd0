# shellcheck shell=bash
# Sourced by the Windows build's scripts: Wine, quiet and without a window, in a prefix of the
# build's own (WINEPREFIX), made on first use.
#
# wine_setup <prefix folder>: sets WINE (the loader) and the prefix, or fails when Wine is
# missing: a Windows program that went untested must not pass.

wine_setup() {
    WINE=$(command -v wine64 || command -v wine || true)
    if [ -z "$WINE" ] && [ -x /usr/lib/wine/wine64 ]; then
        WINE=/usr/lib/wine/wine64  # Debian's wine64 keeps its loader out of PATH
    fi
    if [ -z "$WINE" ]; then
        echo "FAILED: Wine is not installed (tools/install-dependencies.sh installs wine64)"
        exit 1
    fi
    # Wine reads the Linux side's names (arguments, paths) in the locale's character set.
    export LC_ALL=C.UTF-8
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    # The first start makes the prefix, which takes far longer than any later one.
    "$WINE" wineboot --init >/dev/null 2>&1
}

# The Windows path of a Linux one (Wine's drive Z: is the Linux root).
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}
