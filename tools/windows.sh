#!/usr/bin/env bash
# tools/windows.sh: makes the Windows build on Debian: installs what is missing, cross-builds Qt for
# Windows once (into a cache outside the project), cross-builds the game and packs it as
# build/windows/Tesselka-<version>-win64.zip and Tesselka-<version>-win64-setup.exe.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/windows"
jobs="${TESSELKA_JOBS:-$(nproc)}"

"$root/tools/setup.sh" --windows

qt="$(TESSELKA_JOBS="$jobs" "$root/windows/build-qt.sh")"
export TESSELKA_WINDOWS_QT="$qt"
cd "$root"
cmake --preset windows >/dev/null
cmake --build --preset windows --parallel "$jobs"
(cd "$build" && cpack -G ZIP >/dev/null && cpack -G NSIS64 >/dev/null)

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
for file in "Tesselka-$version-win64.zip" "Tesselka-$version-win64-setup.exe"; do
  [[ -f "$build/$file" ]] || { echo "tools/windows.sh: $file was not made" >&2; exit 1; }
  echo "$build/$file: $(du -h "$build/$file" | cut -f1) ($(stat -c %s "$build/$file") bytes)"
done
