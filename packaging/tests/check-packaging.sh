#!/usr/bin/env bash
# packaging/tests/check-packaging.sh CHECK SOURCE-DIR BUILD-DIR CONFIG VERSION
#
# The checks of how Tesselka installs, run by CTest after the build:
#   desktop_entry             the menu entry is valid and starts the program with its icon
#   metainfo                  the AppStream data is valid and agrees with the files beside it
#   install_tree              `cmake --install` gives exactly the expected tree, and it is sound
#   debian_package            `cpack -G DEB` makes a package with that tree and the right fields
#   installed_program_starts  the installed program, started as its menu entry says, opens
#                             its window on a private X server
# CMAKE_COMMAND and CPACK_COMMAND name the tools of the build; each check cleans up after itself.
set -euo pipefail

if (($# != 5)); then
  echo "usage: $0 CHECK SOURCE-DIR BUILD-DIR CONFIG VERSION" >&2
  exit 2
fi
check=$1 source_dir=$2 build_dir=$3 config=$4 version=$5
cmake_command=${CMAKE_COMMAND:-cmake}
cpack_command=${CPACK_COMMAND:-cpack}
packaging=$source_dir/packaging
icon_sizes=(16 22 24 32 48 64 128 256)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

need() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "FAIL: '$tool' is not installed; ./tools/setup.sh installs it" >&2
      exit 1
    fi
  done
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tesselka-packaging.XXXXXX")
started_pids=()
# Ends what this script started, the program before its X server, then removes its files.
cleanup() {
  local index pid tries
  for ((index = ${#started_pids[@]} - 1; index >= 0; index--)); do
    pid=${started_pids[index]}
    kill "$pid" 2>/dev/null || continue
    for ((tries = 0; tries < 30; tries++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The value of KEY in the [Desktop Entry] group of a desktop file.
desktop_value() {
  sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$2" | head -n 1
}

# The component id the metainfo declares; the installed file is named after it.
appstream_id() {
  sed -n 's:.*<id>[[:space:]]*\([^<[:space:]]*\)[[:space:]]*</id>.*:\1:p' \
    "$packaging/tesselka.metainfo.xml" | head -n 1
}

# Every file the installation must hold, relative to the prefix, sorted.
expected_files() {
  local size
  {
    echo bin/tesselka
    echo share/applications/tesselka.desktop
    for size in "${icon_sizes[@]}"; do
      echo "share/icons/hicolor/${size}x${size}/apps/tesselka.png"
    done
    echo share/icons/hicolor/scalable/apps/tesselka.svg
    echo "share/metainfo/$(appstream_id).metainfo.xml"
    if [[ -f $source_dir/LICENSE || -f $source_dir/LICENSE.txt || -f $source_dir/LICENSE.md ||
          -f $source_dir/COPYING ]]; then
      echo share/doc/tesselka/copyright
    fi
  } | LC_ALL=C sort
}

# Installs the build into the prefix given.
stage() {
  if ! "$cmake_command" --install "$build_dir" --config "$config" --prefix "$1" \
      >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install into $1 failed" >&2
    exit 1
  fi
}

# Width and height of a PNG file, from its IHDR chunk.
png_size() {
  local bytes
  read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))" \
       "$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

check_desktop_entry() {
  need desktop-file-validate
  local entry=$packaging/tesselka.desktop output
  output=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects $entry"
  if [[ -n $output ]]; then
    echo "$output" >&2
    grep -qE '(error|warning):' <<<"$output" && fail "desktop-file-validate complains about $entry"
  fi

  local key expected value
  while read -r key expected; do
    value=$(desktop_value "$key" "$entry")
    [[ $value == "$expected" ]] || fail "$key is '$value', not '$expected'"
  done <<'EOF'
Type Application
Name Tesselka
Exec tesselka
Icon tesselka
StartupWMClass tesselka
Terminal false
EOF
  [[ -n $(desktop_value Comment "$entry") ]] || fail "the entry has no Comment"
  local categories
  categories=";$(desktop_value Categories "$entry")"
  for key in Game LogicGame; do
    [[ $categories == *";$key;"* ]] || fail "Categories '$categories' lacks $key"
  done
}

check_metainfo() {
  need appstreamcli
  local metainfo=$packaging/tesselka.metainfo.xml
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"

  local id
  id=$(appstream_id)
  [[ $id == *.*.* ]] || fail "component id '$id' is not a reverse domain name"

  local launchable
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [[ -n $launchable && -f $packaging/$launchable ]] ||
    fail "launchable '$launchable' is not a desktop file in packaging/"

  # The newest release is listed first and must be the version being built.
  local release
  release=$(sed -n 's:.*<release[^>]* version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)
  [[ $release == "$version" ]] || fail "newest release in the metainfo is '$release', not $version"

  # Each screenshot is one of ours, and its stated size is its real size.
  local line count=0 url file width height
  while read -r line; do
    count=$((count + 1))
    url=${line#*<image*>}
    url=${url%%</image>*}
    file=$packaging/screenshots/${url##*/}
    if [[ ! -f $file ]]; then
      fail "screenshot $url is not in packaging/screenshots/"
      continue
    fi
    width=$(sed -n 's:.* width="\([0-9]*\)".*:\1:p' <<<"$line")
    height=$(sed -n 's:.* height="\([0-9]*\)".*:\1:p' <<<"$line")
    [[ "$width $height" == "$(png_size "$file")" ]] ||
      fail "$file is $(png_size "$file"), the metainfo says ${width:-?} ${height:-?}"
  done < <(grep '<image' "$metainfo")
  ((count > 0)) || fail "the metainfo shows no screenshot"
}

check_install_tree() {
  need appstreamcli readelf
  local prefix=$work/prefix
  stage "$prefix"

  (cd "$prefix" && find . ! -type d | sed 's:^\./::' | LC_ALL=C sort) >"$work/installed"
  expected_files >"$work/expected"
  if ! diff -u "$work/expected" "$work/installed" >&2; then
    fail "the installed files differ from the expected list (- expected, + installed)"
  fi

  local program=$prefix/bin/tesselka
  [[ -x $program ]] || fail "$program is not executable"
  if readelf -d "$program" 2>/dev/null | grep -E '\((RPATH|RUNPATH)\)' >&2; then
    fail "the installed program carries a library search path"
  fi

  local size file
  for size in "${icon_sizes[@]}"; do
    file=$prefix/share/icons/hicolor/${size}x${size}/apps/tesselka.png
    [[ -f $file ]] || continue
    [[ $(png_size "$file") == "$size $size" ]] ||
      fail "the ${size}x${size} icon is $(png_size "$file") pixels"
  done
  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/tesselka.svg" 2>/dev/null ||
    fail "the scalable icon is not an SVG image"

  # The desktop entry, the metainfo and the icons, checked together as installed.
  appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the installed tree"
}

check_debian_package() {
  need dpkg-deb dpkg-shlibdeps file
  if ! (cd "$work" && "$cpack_command" --config "$build_dir/CPackConfig.cmake" -G DEB \
          -C "$config" -B "$work/out") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack -G DEB failed"
    return
  fi
  local packages=("$work"/out/tesselka_*.deb)
  if ((${#packages[@]} != 1)) || [[ ! -f ${packages[0]} ]]; then
    fail "cpack made ${#packages[@]} packages named tesselka_*.deb"
    return
  fi
  local deb=${packages[0]}
  [[ ${deb##*/} == "tesselka_${version}_$(dpkg --print-architecture).deb" ]] ||
    fail "the package is called ${deb##*/}"

  # The same files as the staging install, under /usr, owned by root, with plain modes.
  dpkg-deb -c "$deb" >"$work/contents"
  awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' "$work/contents" |
    LC_ALL=C sort >"$work/packaged"
  expected_files >"$work/expected"
  if ! diff -u "$work/expected" "$work/packaged" >&2; then
    fail "the package's files differ from the expected list (- expected, + packaged)"
  fi
  awk '$6 !~ /^\.\/usr\// { print "outside /usr: " $6 }
       $2 != "root/root" { print "not owned by root: " $6 }
       $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "folder mode " $1 ": " $6 }
       $1 ~ /^-/ && $6 == "./usr/bin/tesselka" && $1 != "-rwxr-xr-x" { print "program mode " $1 }
       $1 ~ /^-/ && $6 != "./usr/bin/tesselka" && $1 != "-rw-r--r--" { print "file mode " $1 ": " $6 }
       $1 !~ /^[d-]/ { print "not a plain file: " $6 }' "$work/contents" >"$work/bad-entries"
  if [[ -s $work/bad-entries ]]; then
    cat "$work/bad-entries" >&2
    fail "the package has entries with wrong places, owners or modes"
  fi

  local field value
  for field in Package Version Architecture Section Maintainer; do
    value=$(dpkg-deb -f "$deb" "$field")
    case $field in
      Package) [[ $value == tesselka ]] ;;
      Version) [[ $value == "$version" ]] ;;
      Architecture) [[ $value == "$(dpkg --print-architecture)" ]] ;;
      Section) [[ $value == games ]] ;;
      Maintainer) [[ $value =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ;;
    esac || fail "$field is '$value'"
  done

  # Depends: what dpkg-shlibdeps found for the program, and the fonts it draws with.
  local depends
  depends=", $(dpkg-deb -f "$deb" Depends),"
  for value in libqt6widgets6 libqt6gui6 libqt6core6 libc6 fonts-liberation; do
    [[ $depends =~ ,\ ${value}[\ ,] ]] || fail "Depends lacks $value:$depends"
  done

  local description
  description=$(dpkg-deb -f "$deb" Description)
  (($(wc -l <<<"$description") >= 2)) || fail "the description has no long part"
  if awk 'length > 80' <<<"$description" | grep . >&2; then
    fail "the description has lines over 80 characters"
  fi
}

check_installed_program_starts() {
  need Xvfb xdotool xprop
  local prefix=$work/prefix
  stage "$prefix"
  local entry=$prefix/share/applications/tesselka.desktop

  mkdir -p "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  started_pids+=($!)
  local tries display=""
  for ((tries = 0; tries < 100; tries++)); do
    display=$(tr -dc 0-9 <"$work/display")
    [[ -n $display ]] && break
    sleep 0.1
  done
  if [[ -z $display ]]; then
    cat "$work/xvfb.log" >&2
    fail "Xvfb did not start"
    return
  fi
  export DISPLAY=:$display

  # Start it the way the menu does: the entry's Exec line, found on PATH.
  local exec_line
  read -r -a exec_line <<<"$(desktop_value Exec "$entry")"
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" PATH="$prefix/bin:$PATH" \
    "${exec_line[@]}" >"$work/program.log" 2>&1 &
  local pid=$!
  started_pids+=("$pid")

  local window=""
  for ((tries = 0; tries < 150; tries++)); do
    window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Tesselka$' 2>/dev/null |
             head -n 1) || true
    [[ -n $window ]] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  if [[ -z $window ]]; then
    cat "$work/program.log" >&2
    xwininfo -root -tree >&2 2>/dev/null || true
    fail "the installed program showed no window called Tesselka"
    return
  fi

  # The desktop matches the window to its menu entry by WM_CLASS.
  local wm_class wm_class_wanted
  wm_class=$(xprop -id "$window" WM_CLASS)
  wm_class_wanted=$(desktop_value StartupWMClass "$entry")
  [[ $wm_class == *"\"$wm_class_wanted\""* ]] ||
    fail "the window's $wm_class does not match StartupWMClass=$wm_class_wanted"
  # Qt may set the icon just after the window appears.
  local icon=""
  for ((tries = 0; tries < 50; tries++)); do
    icon=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -m 1 'Icon (') || true
    [[ -n $icon ]] && break
    sleep 0.1
  done
  [[ -n $icon ]] || fail "the window has no icon"

  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "the program quit after showing its window"
}

case $check in
  desktop_entry | metainfo | install_tree | debian_package | installed_program_starts)
    "check_$check" ;;
  *)
    echo "unknown check '$check'" >&2
    exit 2 ;;
esac

if ((failures > 0)); then
  echo "$check: $failures problem(s)" >&2
  exit 1
fi
echo "$check: all good"
