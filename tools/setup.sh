#!/usr/bin/env bash
# tools/setup.sh: installs the Debian packages that building, playing and testing need.
# Quiet and quick when everything is there already; uses sudo when not run as root.
#
#   tools/setup.sh             the Linux build and its tests
#   tools/setup.sh --windows   also the Windows cross build, its packages and Wine to test them
#   tools/setup.sh --bench     also what bench/run.sh measures against: Debian's Fifteen
#   tools/setup.sh --fuzz      also what tools/fuzz.sh builds and reads with: clang's libFuzzer, Qt's WebP reader
#
# It installs no recommended packages, unless TESSELKA_INSTALL_RECOMMENDS=1 asks for them as a
# user's apt brings them (Qt's libraries then bring the desktops' platform themes, among others).
set -euo pipefail

packages=(
  build-essential cmake ninja-build
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev qt6-base-private-dev
  fonts-liberation fonts-dejavu-core
  xvfb xauth openbox metacity xfwm4 dbus-daemon xdotool x11-utils imagemagick valgrind
  at-spi2-core python3-pyatspi orca
  qt6-wayland weston
  desktop-file-utils appstream dpkg-dev file python3 python3-xlib
  lintian man-db clang-format
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(sgt-puzzles)
fi
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-dev qt6-image-formats-plugins)
fi
if [[ "${1:-}" == "--windows" ]]; then
  packages+=(
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 perl xz-utils
    nsis wine64 fonts-wine unzip locales
  )
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
((${#missing[@]} == 0)) && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
recommends=--no-install-recommends
[[ ${TESSELKA_INSTALL_RECOMMENDS:-0} == 1 ]] && recommends=--install-recommends
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$recommends" "${missing[@]}" >/dev/null
