#!/usr/bin/env bash
# Builds the Debian package of Speedvane (CPack's DEB generator, the program optimised and
# stripped, its library dependencies found by dpkg-shlibdeps) and the Windows downloads, and
# leaves them, alone, in build/package/: speedvane_<version>_<architecture>.deb,
# speedvane-<version>-windows-x64.zip (the portable folder) and speedvane-<version>-setup.exe
# (the installer). Install the Debian package with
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

# The Windows downloads: the portable folder as a zip, and an installer made with NSIS. Both
# hold the same speedvane.exe and speedvane.com, its console launcher (cross-built with
# MinGW-w64, stripped), the delivered tables and icon, and a readme.
tools/install-dependencies.sh --package-windows
cmake --preset windows-package
cmake --build --preset windows-package -j "${JOBS:-$(nproc)}"
version=$(sed -n 's/^project(Speedvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
portable=speedvane-$version-windows-x64
staging=build/package/windows
rm -rf "$staging"
mkdir -p "$staging/$portable"
for program in speedvane.exe speedvane.com; do
    x86_64-w64-mingw32-strip -o "$staging/$portable/$program" \
        "build/windows-package/src/win32/$program"
done
cp data/mph.csv data/kph.csv data/speed-camera.bmp "$staging/$portable/"
# The readme in Windows' line ends, so that every editor there shows its lines.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' packaging/windows/README.txt \
    >"$staging/$portable/README.txt"
(cd "$staging" && cmake -E tar cf "../$portable.zip" --format=zip "$portable")
makensis -V2 -DVERSION="$version" -DSOURCE="$(realpath "$staging/$portable")" \
    -DOUTFILE="$(realpath build/package)/speedvane-$version-setup.exe" \
    packaging/windows/speedvane.nsi
rm -rf "$staging"
ls "build/package/$portable.zip" "build/package/speedvane-$version-setup.exe"
