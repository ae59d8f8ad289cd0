#!/usr/bin/env bash
# Installs what is missing, checks the format of every C++ file, lints every shell script and
# CMake file and the C++ of src/ and tests/ (clang-tidy), builds Speedvane with its tests, and
# runs every test: the ordinary build, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer and in the optimised build (each with a staged install of the
# program), the core tests again with the portable byte scans in place of SSE2, the Debian
# package checked by lintian, a short fuzzing run and a soak run of one large batch. Every
# build stops at a compiler warning. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-dependencies.sh

# Every C++ file as clang-format (.clang-format) writes it.
echo "=== clang-format ==="
find src tests bench fuzz packaging \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror

echo "=== shellcheck, cmake-lint and clang-tidy ==="
tools/lint.sh

jobs=$(nproc)
# Every build this command makes treats a warning as an error; the presets leave it off, so
# that a compiler with other warnings does not stop a user's build.
checked=(-DSPEEDVANE_WARNINGS_AS_ERRORS=ON)
for preset in default sanitize; do
    echo "=== $preset build and tests ==="
    cmake --preset "$preset" -DSPEEDVANE_BUILD_TESTS=ON "${checked[@]}"
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs" --timeout 600 --no-tests=error
done

# The optimised build, link-time optimisation included. Its timing of a million lines through
# the window against the core is left to bench/run-benchmark.sh, which reports it with the
# other figures of speed.
echo "=== release build and tests ==="
cmake --preset release "${checked[@]}"
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs" --timeout 600 --no-tests=error \
    -E '^ui\.LongConversionTest\.WindowTakesAtMostAQuarterMoreThanTheCoreOnAMillionLines$'

# The core tests once more with the scans a processor without SSE2 runs; the core library
# must then hold no SSE2 form at all.
echo "=== portable scans: core build and tests ==="
cmake --preset portable "${checked[@]}"
cmake --build --preset portable -j "$jobs"
if nm -C build/portable/src/libspeedvane_core.a | grep -q '::sse2('; then
    echo "FAIL: the portable build still holds SSE2 forms of the scans"
    exit 1
fi
ctest --preset portable -j "$jobs" --timeout 600 --no-tests=error

# speedvane.exe for Windows, cross-built with MinGW-w64: the core, command-line and window
# tests under Wine (in a Wine prefix of the build's own), then the program's GPX and GPI files
# against the Linux build's, byte for byte.
echo "=== Windows build and tests under Wine ==="
cmake --preset windows "${checked[@]}"
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs" --timeout 600 --no-tests=error
tests/windows/same_output.sh build/windows build/default/src/ui/speedvane

# The package as users install it; lintian fails it on any error and lists every warning and
# note.
echo "=== Debian package ==="
cmake --preset package "${checked[@]}" >/dev/null
tools/package.sh
lintian --fail-on error --display-info build/package/speedvane_*.deb
# The Windows zip unpacked and the installer and uninstaller run silently, under Wine.
echo "=== Windows zip and installer under Wine ==="
tests/windows/packages.sh build/package

echo "=== fuzzing, ${SPEEDVANE_FUZZ_SECONDS:-10} s a target ==="
# tools/fuzz.sh and tools/soak.sh configure the fuzz preset again, which keeps this choice.
cmake --preset fuzz "${checked[@]}" >/dev/null
tools/fuzz.sh "${SPEEDVANE_FUZZ_SECONDS:-10}"

echo "=== soak: one batch of 200 good and bad point lists ==="
tools/soak.sh 200
echo "All tests passed."
