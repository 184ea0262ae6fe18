#!/usr/bin/env bash
# tools/package.sh [BUILD-DIR]: builds the Debian package the way Debian builds its own, with
# the compiler and linker flags of dpkg-buildflags and all of its hardening, in BUILD-DIR
# (build/package unless given), and prints the path of the package on its last line.
# TESSELKA_HOMEPAGE=https://... gives the package and its AppStream data a homepage.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$root/build/package}")"

for tool in cmake cpack dpkg-buildflags; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: '$tool' is not installed; ./tools/setup.sh installs it" >&2
    exit 1
  fi
done

# Binding all symbols at start-up is not among Debian's defaults yet; +all turns it on. A
# value of the caller's own comes after it and so wins.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all${DEB_BUILD_MAINT_OPTIONS:+ $DEB_BUILD_MAINT_OPTIONS}"
# dpkg-buildflags maps the folder it runs in out of the file names in the debug data.
cd "$root"
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
# The project compiles C++ alone, so CFLAGS has nothing to act on; CMake takes no CPPFLAGS, so
# they go in front of the C++ flags. Given on every run, they replace what the cache holds.
TESSELKA_PACKAGE_CXXFLAGS="$cppflags $cxxflags" TESSELKA_PACKAGE_LDFLAGS="$ldflags" \
  cmake --preset package -B "$build" -DTESSELKA_HOMEPAGE="${TESSELKA_HOMEPAGE:-}" >/dev/null
cmake --build "$build"
rm -f "$build"/tesselka_*.deb
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build" >/dev/null
packages=("$build"/tesselka_*.deb)
if ((${#packages[@]} != 1)) || [[ ! -f ${packages[0]} ]]; then
  echo "$0: cpack made no package tesselka_*.deb in $build" >&2
  exit 1
fi
echo "${packages[0]}"
