#!/usr/bin/env bash
# tools/package.sh [BUILD-DIR]: builds the Debian package the way Debian builds its own, with
# the compiler and linker flags of dpkg-buildflags and all of its hardening, in BUILD-DIR
# (build/package unless given), and prints the path of the package on its last line.
# TESSELKA_HOMEPAGE=https://... gives the package and its AppStream data a homepage.
#
# The package is reproducible: the same sources give the same bytes from any folder, at any time,
# in any time zone, locale or umask. Its time is the one of the newest entry of
# packaging/deb/changelog (SOURCE_DATE_EPOCH, unless the caller sets one, as dpkg-buildpackage
# does), and the folders of the sources and of the build are mapped out of the program.
set -euo pipefail
# CPack gives the package's members and folders the modes it finds on disk: the umask of
# dpkg-buildpackage makes them the same for every build.
umask 022
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$root/build/package}")"

for tool in cmake cpack dpkg-buildflags dpkg-parsechangelog; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: '$tool' is not installed; ./tools/setup.sh installs it" >&2
    exit 1
  fi
done

# Binding all symbols at start-up is not among Debian's defaults yet; +all turns it on. A
# value of the caller's own comes after it and so wins.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all${DEB_BUILD_MAINT_OPTIONS:+ $DEB_BUILD_MAINT_OPTIONS}"
# dpkg-buildflags maps the folder it runs in, the sources', out of the file names the compiler
# records; the build folder, which may lie elsewhere, is mapped after it, so that its own map wins
# for the files inside it.
cd "$root"
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) -ffile-prefix-map=$build=build"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
# Qt's resource compiler and CPack date what they write by it.
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$root/packaging/deb/changelog" -STimestamp)}"
export SOURCE_DATE_EPOCH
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
