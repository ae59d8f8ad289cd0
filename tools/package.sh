#!/usr/bin/env bash
# Builds the Debian package of Speedvane (CPack's DEB generator, the program optimised and
# stripped, its library dependencies found by dpkg-shlibdeps) and leaves it, alone, in
# build/package/: speedvane_<version>_<architecture>.deb. Install it with
#     sudo apt-get install ./build/package/speedvane_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-dependencies.sh --package
cmake --preset package
cmake --build --preset package -j "${JOBS:-$(nproc)}"

rm -rf build/package
cpack --config build/packaging/CPackConfig.cmake -B build/package
rm -rf build/package/_CPack_Packages
ls build/package/speedvane_*.deb
