#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Speedvane need, when any
# is missing: everything for the tests, or only what running (--run-only), packaging
# (--package) or the Windows downloads (--package-windows) need. Uses sudo when not run as
# root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git libexpat1-dev
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev clang-format clang-tidy-14 shellcheck cmake-format python3
    libxml2-utils libxml2-dev gpsbabel
    xvfb xauth xdotool xclip imagemagick openbox wmctrl x11-utils fonts-liberation2
    hyperfine time valgrind
    dpkg-dev file desktop-file-utils appstream lintian
    g++-mingw-w64-x86-64-posix googletest wine64 nsis
)
run_only=(build-essential cmake ninja-build libexpat1-dev qt6-base-dev qt6-base-dev-tools
          qt6-svg-dev libgl-dev fonts-liberation2)
case "${1:-}" in
    --run-only) packages=("${run_only[@]}") ;;
    # The Debian package: dpkg-shlibdeps finds its dependencies, and CPack uses file to tell
    # which installed files are programs.
    --package) packages=("${run_only[@]}" dpkg-dev file) ;;
    # The Windows zip and installer: the cross compiler and NSIS.
    --package-windows) packages=(cmake ninja-build g++-mingw-w64-x86-64-posix nsis) ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
