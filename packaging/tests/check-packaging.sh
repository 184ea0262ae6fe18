#!/usr/bin/env bash
# packaging/tests/check-packaging.sh CHECK SOURCE-DIR BUILD-DIR CONFIG VERSION
#
# The checks of how Tesselka installs, run by CTest after the build:
#   desktop_entry             the menu entry is valid and starts the program with its icon
#   metainfo                  the AppStream data is valid and agrees with the files beside it
#   install_tree              `cmake --install` gives exactly the expected tree, and it is sound:
#                             a valid manual page and changelog among it
#   debian_package            tools/package.sh makes a hardened package with that tree and the
#                             right fields, which lintian passes without an error or a warning
#   installed_program_starts  the installed program, started as its menu entry says, opens
#                             its window on a private X server
# CMAKE_COMMAND names the cmake of the build, PROGRAM_DIR the program's folder in its install
# prefix, PACKAGE_BUILD_DIR the folder tools/package.sh builds in (kept, so that later runs
# build only what changed), HOMEPAGE the homepage the build was given (TESSELKA_HOMEPAGE), if
# any; each check cleans up what it leaves in its own temporary folder.
set -euo pipefail

if (($# != 5)); then
  echo "usage: $0 CHECK SOURCE-DIR BUILD-DIR CONFIG VERSION" >&2
  exit 2
fi
check=$1 source_dir=$2 build_dir=$3 config=$4 version=$5
cmake_command=${CMAKE_COMMAND:-cmake}
program_dir=${PROGRAM_DIR:-games}
package_build_dir=${PACKAGE_BUILD_DIR:-$build_dir/packaging/debian-build}
homepage=${HOMEPAGE:-}
packaging=$source_dir/packaging
read -r -a icon_sizes < <(sed -n "s/^png //p" "$source_dir/artwork/icon/sizes.txt")

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Stops the check unless every tool given is installed and, run by CTest, the check declares the
# need the tool stands for (cmake/TestNeeds.cmake): the X server and its tools are the need
# display, the rest packaging-tools.
need() {
  local tool kind
  for tool in "$@"; do
    case $tool in
      Xvfb | xdotool | xprop) kind=display ;;
      *) kind=packaging-tools ;;
    esac
    if [[ -n ${TESSELKA_TEST_NEEDS+set} && ",$TESSELKA_TEST_NEEDS," != *",$kind,"* ]]; then
      echo "FAIL: the check uses '$tool' but does not declare the need '$kind' (it declares" \
        "'$TESSELKA_TEST_NEEDS'): add it to the test's NEEDS where the test is defined" >&2
      exit 1
    fi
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
    "$packaging/tesselka.metainfo.xml.in" | head -n 1
}

# appstreamcli's SUBCOMMAND (validate or validate-tree) on TARGET. AppStream 1.0 warns when a
# component names no homepage (url-homepage-missing), and the project has none to name: without
# one given to the build, that warning alone, and no other, is let through.
appstream_valid() {
  appstreamcli "$1" --no-net "$2" >&2 && return 0
  [[ -z $homepage ]] || return 1
  echo "(no homepage given to the build, so AppStream's url-homepage-missing is let through)" >&2
  appstreamcli "$1" --no-net --override=url-homepage-missing=info "$2" >&2
}

# The version the newest entry of the package's changelog names, read from FILE.
changelog_version() {
  dpkg-parsechangelog -l "$1" -S Version
}

# Every file the installation must hold, relative to the prefix, sorted; $1 is the program's folder.
expected_files() {
  local size
  {
    echo "$1/tesselka"
    echo share/applications/tesselka.desktop
    for size in "${icon_sizes[@]}"; do
      echo "share/icons/hicolor/${size}x${size}/apps/tesselka.png"
    done
    echo share/icons/hicolor/scalable/apps/tesselka.svg
    echo "share/metainfo/$(appstream_id).metainfo.xml"
    echo share/man/man6/tesselka.6.gz
    echo share/man/sr@latin/man6/tesselka.6.gz
    echo share/doc/tesselka/changelog.Debian.gz
    echo share/lintian/overrides/tesselka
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
  # The game speaks Serbian in Latin script, and so does its menu entry beside the English.
  for key in Name GenericName Comment Keywords; do
    [[ -n $(desktop_value "$key\\[sr@latin\\]" "$entry") ]] || fail "the entry has no $key[sr@latin]"
  done
  local categories
  categories=";$(desktop_value Categories "$entry")"
  for key in Game LogicGame; do
    [[ $categories == *";$key;"* ]] || fail "Categories '$categories' lacks $key"
  done
}

check_metainfo() {
  need appstreamcli
  local metainfo=$build_dir/packaging/tesselka.metainfo.xml
  appstream_valid validate "$metainfo" || fail "appstreamcli rejects $metainfo"

  # The homepage is the one the build was given, or none.
  local homepages
  homepages=$(grep -o '<url type="homepage">[^<]*</url>' "$metainfo" || true)
  if [[ -n $homepage ]]; then
    [[ $homepages == "<url type=\"homepage\">$homepage</url>" ]] ||
      fail "the metainfo's homepage is '$homepages', not the one given, $homepage"
  else
    [[ -z $homepages ]] || fail "the metainfo gives a homepage the build was not given: $homepages"
  fi

  local element
  for element in name summary p keyword; do
    grep -q "<$element xml:lang=\"sr@latin\">" "$metainfo" || fail "the metainfo has no <$element> in sr@latin"
  done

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

  # Software centres fetch every address given; one in a domain reserved for examples
  # (RFC 2606) leads nowhere.
  if grep -nE 'https?://([^/"<]*\.)?example\.(org|com|net)([/:"<]|$)' "$metainfo" >&2; then
    fail "the metainfo gives addresses that lead nowhere"
  fi

  # Each screenshot is one of ours, and its stated size is its real size.
  local line url file width height
  while read -r line; do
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
  done < <(grep '<image' "$metainfo" || true)
}

check_install_tree() {
  need appstreamcli readelf man lexgrog dpkg-parsechangelog
  local prefix=$work/prefix
  stage "$prefix"

  (cd "$prefix" && find . ! -type d | sed 's:^\./::' | LC_ALL=C sort) >"$work/installed"
  expected_files "$program_dir" >"$work/expected"
  if ! diff -u "$work/expected" "$work/installed" >&2; then
    fail "the installed files differ from the expected list (- expected, + installed)"
  fi

  local program=$prefix/$program_dir/tesselka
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
  appstream_valid validate-tree "$prefix" || fail "appstreamcli rejects the installed tree"

  # Each manual page, the English one and the Serbian (Latin script) one, formats without a
  # warning (as lintian formats it), gives whatis its line and names the version being built.
  local page warnings
  for page in "$prefix/share/man/man6/tesselka.6.gz" "$prefix/share/man/sr@latin/man6/tesselka.6.gz"; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
               man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
      fail "man cannot format $page"
    if [[ -n $warnings ]]; then
      echo "$warnings" >&2
      fail "man warns about $page"
    fi
    [[ $(lexgrog "$page" 2>&1) == *': "tesselka - '?*'"' ]] ||
      fail "$page has no NAME line for whatis: $(lexgrog "$page" 2>&1)"
    [[ $(zgrep -m 1 '^\.TH ' "$page") == *" \"Tesselka $version\" "* ]] ||
      fail "the title line of $page does not name Tesselka $version"
  done

  # The changelog is one dpkg reads, and its newest entry is this version.
  local changelog=$work/changelog.Debian
  gunzip -c "$prefix/share/doc/tesselka/changelog.Debian.gz" >"$changelog" 2>/dev/null ||
    fail "changelog.Debian.gz is not gzip data"
  local newest
  newest=$(changelog_version "$changelog" 2>&1) || fail "dpkg cannot read the changelog: $newest"
  [[ $newest == "$version"-* ]] || fail "the changelog's newest entry is '$newest', not $version-N"
}

check_debian_package() {
  need dpkg-deb dpkg-shlibdeps dpkg-buildflags dpkg-parsechangelog dpkg-architecture file readelf lintian \
    appstreamcli
  local deb
  if ! deb=$(TESSELKA_HOMEPAGE=$homepage "$source_dir/tools/package.sh" "$package_build_dir" \
               2>"$work/package.log" | tail -n 1) ||
      [[ ! -f $deb ]]; then
    cat "$work/package.log" >&2
    fail "tools/package.sh made no package"
    return
  fi
  # The package's version is the one its changelog gives for this release.
  local debian_version
  debian_version=$(changelog_version "$packaging/changelog.Debian")
  [[ $debian_version == "$version"-* ]] ||
    fail "packaging/changelog.Debian's newest entry is '$debian_version', not $version-N"
  [[ ${deb##*/} == "tesselka_${debian_version}_$(dpkg --print-architecture).deb" ]] ||
    fail "the package is called ${deb##*/}"

  # The same files as the staging install, under /usr, owned by root, with plain modes.
  dpkg-deb -c "$deb" >"$work/contents"
  awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' "$work/contents" |
    LC_ALL=C sort >"$work/packaged"
  expected_files games >"$work/expected"
  if ! diff -u "$work/expected" "$work/packaged" >&2; then
    fail "the package's files differ from the expected list (- expected, + packaged)"
  fi
  awk '$6 !~ /^\.\/usr\// { print "outside /usr: " $6 }
       $2 != "root/root" { print "not owned by root: " $6 }
       $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "folder mode " $1 ": " $6 }
       $1 ~ /^-/ && $6 == "./usr/games/tesselka" && $1 != "-rwxr-xr-x" { print "program mode " $1 }
       $1 ~ /^-/ && $6 != "./usr/games/tesselka" && $1 != "-rw-r--r--" { print "file mode " $1 ": " $6 }
       $1 !~ /^[d-]/ { print "not a plain file: " $6 }' "$work/contents" >"$work/bad-entries"
  if [[ -s $work/bad-entries ]]; then
    cat "$work/bad-entries" >&2
    fail "the package has entries with wrong places, owners or modes"
  fi

  local field value
  for field in Package Version Architecture Section Maintainer Recommends Homepage; do
    value=$(dpkg-deb -f "$deb" "$field")
    case $field in
      Package) [[ $value == tesselka ]] ;;
      Version) [[ $value == "$debian_version" ]] ;;
      Architecture) [[ $value == "$(dpkg --print-architecture)" ]] ;;
      Section) [[ $value == games ]] ;;
      Maintainer) [[ $value =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ;;
      Recommends) [[ ", $value," == *", qt6-wayland,"* ]] ;;
      Homepage) [[ $value == "$homepage" ]] ;;
    esac || fail "$field is '$value'"
  done

  mkdir "$work/unpacked"
  dpkg-deb -x "$deb" "$work/unpacked"
  local program=$work/unpacked/usr/games/tesselka

  # Depends: the fonts the program draws with, and the package of each library it links, as
  # this release names it (libqt6core6 became libqt6core6t64 in Debian 13): the library as the
  # dynamic loader finds it, and its owner in dpkg's database.
  local multiarch library folder owner needed=(fonts-liberation)
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  while read -r library; do
    owner=""
    for folder in /usr/lib/"$multiarch" /lib/"$multiarch" /usr/lib /lib; do
      [[ -e $folder/$library ]] || continue
      owner=$(dpkg-query -S "$folder/$library" 2>/dev/null | sed -n '1s/[:,].*//p') && [[ -n $owner ]] &&
        break
    done
    [[ -n $owner ]] || fail "no installed package holds $library, which the program links"
    needed+=("$owner")
  done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
  local depends wanted
  depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep . |
            LC_ALL=C sort -u)
  wanted=$(printf '%s\n' "${needed[@]}" | LC_ALL=C sort -u)
  if [[ $depends != "$wanted" ]]; then
    diff -u <(echo "$wanted") <(echo "$depends") >&2
    fail "Depends names other packages than the linked libraries' and the fonts' (- wanted, + Depends)"
  fi

  local description
  description=$(dpkg-deb -f "$deb" Description)
  (($(wc -l <<<"$description") >= 2)) || fail "the description has no long part"
  if awk 'length > 80' <<<"$description" | grep . >&2; then
    fail "the description has lines over 80 characters"
  fi

  # The hardening of dpkg-buildflags, as the packaged program shows it: a position-independent
  # executable, read-only relocations bound at start-up, the stack protector and the fortified
  # versions of the C library's functions.
  readelf -h "$program" | grep -q 'Type: *DYN' || fail "the program is not position-independent"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "the program has no read-only relocations"
  readelf -d "$program" | grep -qE '\(FLAGS\) .*BIND_NOW|\(FLAGS_1\) .*NOW' ||
    fail "the program's symbols are not bound at start-up"
  readelf --dyn-syms -W "$program" >"$work/symbols"
  grep -q ' __stack_chk_fail@' "$work/symbols" || fail "the program has no stack protector"
  grep -qE ' __[a-z0-9_]+_chk@' <(grep -v __stack_chk_fail "$work/symbols") ||
    fail "the program calls no fortified function"

  # Exit code 1 says that lintian found errors; anything above it, that lintian did not run.
  # Lintian passes on what appstreamcli says of the package's tree, where AppStream 1.0 warns of
  # the homepage the project does not have: that warning goes only when appstreamcli, asked
  # directly, finds nothing else.
  local report status=0
  report=$(lintian --pedantic --display-info --display-experimental "$deb" 2>&1) || status=$?
  report=$(grep -v '^running with root privileges' <<<"$report" || true)
  if grep -q '^W: tesselka: appstream-metadata-validation-failed ' <<<"$report" &&
      appstream_valid validate-tree "$work/unpacked" 2>/dev/null; then
    report=$(grep -v '^W: tesselka: appstream-metadata-validation-failed ' <<<"$report" || true)
  fi
  [[ -n $report ]] && echo "$report" >&2
  if ((status > 1)); then
    fail "lintian failed with exit code $status"
  elif grep -qE '^[EW]: ' <<<"$report"; then
    fail "lintian reports errors or warnings"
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
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" PATH="$prefix/$program_dir:$PATH" \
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
