# shellcheck shell=bash
# Sourced by the Windows build's scripts: Wine, quiet and without a window, in a prefix of the
# build's own (WINEPREFIX), made on first use.
#
# wine_setup <prefix folder>: sets WINE (the loader) and the prefix (made absolute), making the
# prefix when it is not there yet, or fails when Wine is missing: a Windows program that went
# untested must not pass.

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
    mkdir -p "$1"
    WINEPREFIX=$(cd "$1" && pwd)
    export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # The prefix is made once, and never booted again while it may be in use: `wineboot --init`
    # on a live prefix resets the start-up event that new processes wait on and starts another
    # service manager, and a program another test starts meanwhile can fail to load (cmd.exe
    # was then run through start.exe: "Application could not be started"). Scripts that share
    # the prefix run at the same time, so the check and the making hold a lock; the mark is
    # written only once wineboot has finished, so a prefix left half-made is made again.
    local made="$WINEPREFIX/.made-by-wineboot"
    (
        flock 9
        if [ ! -f "$made" ]; then
            # The first start makes the prefix, which takes far longer than any later one.
            "$WINE" wineboot --init >/dev/null 2>&1
            : >"$made"
        fi
    ) 9>"$WINEPREFIX/.wine-setup.lock"
}

# The Windows path of a Linux one (Wine's drive Z: is the Linux root).
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}
