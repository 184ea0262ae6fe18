#!/usr/bin/env bash
# windows/build-qt.sh: cross-builds Qt for 64-bit Windows from Debian's own qt6-base source
# package, once, into a cache folder outside the project, and prints that folder.
#
# The folder's name holds the Qt version and a digest of the configure flags, so a change of
# either builds afresh beside the old one. A build that did not finish leaves no "complete"
# mark and is built again from the start on the next run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
jobs="${TESSELKA_JOBS:-$(nproc)}"

version="$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)"   # e.g. 6.4.2+dfsg-10
upstream="${version%%+*}"
upstream="${upstream%%-*}"

# Only what the game loads: Core, Gui, Widgets, the windows platform plugin, the styles and
# the image readers. OpenGL stays (loaded at run time); the windows plugin needs it in 6.4.
# Debian's source lacks the bundled wintab headers, hence no tablet events.
flags=(
  -DBUILD_SHARED_LIBS=ON
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_network=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_testlib=OFF
  -DFEATURE_tabletevent=OFF
  -DINPUT_pcre=qt
  -DINPUT_libpng=qt
  -DINPUT_freetype=qt
  -DINPUT_harfbuzz=qt
  -DINPUT_libjpeg=qt
  -DINPUT_zlib=qt
  -DINPUT_opengl=desktop
)
toolchain="$here/mingw-w64-x86_64.cmake"
digest="$( (printf "%s\n" "$version" "${flags[@]}"; cat "$toolchain") | sha256sum | cut -c1-12)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tesselka"
prefix="$cache/qt-$upstream-mingw64-$digest"

if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi

work="$cache/qt-build-$upstream-$digest"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources"

# A private apt configuration with source lines made from the machine's own, so that the
# machine's apt sources stay untouched.
for file in /etc/apt/sources.list.d/*.sources; do
  [[ -e "$file" ]] || continue
  sed 's/^Types:.*/Types: deb-src/' "$file" >"$work/apt/sources/$(basename "$file")"
done
if [[ -f /etc/apt/sources.list ]]; then
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$work/apt/sources/from-sources-list.list"
fi
apt_private=(
  -o Dir::Etc::SourceList=/dev/null
  -o Dir::Etc::SourceParts="$work/apt/sources"
  -o Dir::State::Lists="$work/apt/lists"
  -o Dir::Cache="$work/apt/cache"
  -o Debug::NoLocking=1
  -o APT::Sandbox::User=root
)
echo "Fetching the source of qt6-base $version ..." >&2
apt-get "${apt_private[@]}" update -qq >&2
(cd "$work" && apt-get "${apt_private[@]}" source --download-only -qq "qt6-base=$version" >&2)
(cd "$work" && dpkg-source --no-check -x qt6-base_*.dsc source >/dev/null)

echo "Building Qt $upstream for Windows with $jobs jobs ..." >&2
start=$SECONDS
cmake -S "$work/source" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  "${flags[@]}" >"$work/configure.log" 2>&1 || { tail -40 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 || { tail -40 "$work/install.log" >&2; exit 1; }
echo "Qt for Windows built in $((SECONDS - start)) s" >&2

touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
