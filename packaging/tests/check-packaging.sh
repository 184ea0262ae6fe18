#!/usr/bin/env bash
# packaging/tests/check-packaging.sh CHECK SOURCE-DIR BUILD-DIR CONFIG VERSION
#
# The checks of how Tesselka installs, run by CTest after the build:
#   desktop_entry             the menu entry is valid and starts the program with its icon
#   metainfo                  the AppStream data is valid, agrees with the files beside it, and
#                             its releases are the ones NEWS tells
#   install_tree              `cmake --install` gives exactly the expected tree of upstream files,
#                             each named after the application's id, and it is sound: valid
#                             manual pages among it
#   other_app_id              the same from a build configured with another application's id:
#                             that id everywhere, the default one nowhere
#   debian_package            tools/package.sh makes a hardened package with that tree, Debian's
#                             own files and the right fields, which lintian passes without an
#                             error or a warning, with a machine-readable copyright
#   reproducible_package      tools/package.sh run on a copy of the sources, in other folders,
#                             time zone, locale and umask, makes the same package, byte for byte
#   installed_program_starts  the installed program, started as its menu entry says, opens
#                             its window on a private X server
# CMAKE_COMMAND names the cmake of the build and CMAKE_GENERATOR its generator, PROGRAM_DIR the
# program's folder in its install prefix, APP_ID the application's id the build was given
# (TESSELKA_APP_ID), PACKAGE_BUILD_DIR the folder tools/package.sh builds in (kept, as are the
# builds of other_app_id and reproducible_package beside it, so that later runs build only what
# changed), HOMEPAGE the homepage the build was given (TESSELKA_HOMEPAGE), if any; each check
# cleans up what it leaves in its own temporary folder.
set -euo pipefail

if (($# != 5)); then
  echo "usage: $0 CHECK SOURCE-DIR BUILD-DIR CONFIG VERSION" >&2
  exit 2
fi
check=$1 source_dir=$2 build_dir=$3 config=$4 version=$5
cmake_command=${CMAKE_COMMAND:-cmake}
cmake_generator=${CMAKE_GENERATOR:-Ninja}
program_dir=${PROGRAM_DIR:-games}
app_id=${APP_ID:-org.example.tesselka}
default_app_id=org.example.tesselka
package_build_dir=${PACKAGE_BUILD_DIR:-$build_dir/packaging/package-build}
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

# What the metainfo FILE says, one fact a line: "id ID", "launchable ID", "developer ID NAME",
# "summary LANGUAGE LENGTH TEXT" (LENGTH in characters), and for each release, newest first,
# "release VERSION DATE" followed by its description's paragraphs and items ("p TEXT", "li TEXT",
# white space folded).
metainfo_facts() {
  python3 - "$1" <<'EOF'
import sys
import xml.etree.ElementTree as ET

def text(element):
    return " ".join("".join(element.itertext()).split())

LANG = "{http://www.w3.org/XML/1998/namespace}lang"
root = ET.parse(sys.argv[1]).getroot()
print("id", text(root.find("id")))
for launchable in root.findall("launchable"):
    print("launchable", text(launchable))
for developer in root.findall("developer"):
    name = developer.find("name")
    print("developer", developer.get("id"), text(name) if name is not None else "")
for summary in root.findall("summary"):
    print("summary", summary.get(LANG, "C"), len(text(summary)), text(summary))
for release in root.iter("release"):
    print("release", release.get("version"), (release.get("date") or "")[:10])
    for element in release.iter():
        if element.tag in ("p", "li"):
            print(element.tag, text(element))
EOF
}

# The releases in FILE's facts.
releases_of() {
  metainfo_facts "$1" | sed -n '/^release /,$p'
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

# Every file the installation must hold, relative to the prefix, sorted; $1 is the program's
# folder, $2 "upstream" for an install of the upstream files or "debian" for tools/package.sh's
# package, which adds Debian's own files.
expected_files() {
  local size
  {
    echo "$1/tesselka"
    echo "share/applications/$app_id.desktop"
    for size in "${icon_sizes[@]}"; do
      echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
    echo "share/icons/hicolor/scalable/apps/$app_id.svg"
    echo "share/metainfo/$app_id.metainfo.xml"
    echo share/man/man6/tesselka.6.gz
    echo share/man/sr@latin/man6/tesselka.6.gz
    echo share/doc/tesselka/NEWS
    if [[ $2 == debian ]]; then
      echo share/doc/tesselka/changelog.Debian.gz
      echo share/doc/tesselka/copyright
      echo share/lintian/overrides/tesselka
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
  local entry=$build_dir/packaging/$app_id.desktop output
  output=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects $entry"
  if [[ -n $output ]]; then
    echo "$output" >&2
    grep -qE '(error|warning):' <<<"$output" && fail "desktop-file-validate complains about $entry"
  fi

  local key expected value
  while read -r key expected; do
    expected=${expected//\$app_id/$app_id}
    value=$(desktop_value "$key" "$entry")
    [[ $value == "$expected" ]] || fail "$key is '$value', not '$expected'"
  done <<'EOF'
Type Application
Name Tesselka
Exec tesselka
Icon $app_id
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
  need appstreamcli python3 dpkg-parsechangelog
  local metainfo=$build_dir/packaging/$app_id.metainfo.xml
  appstream_valid validate "$metainfo" || fail "appstreamcli rejects $metainfo"
  metainfo_facts "$metainfo" >"$work/facts" || fail "the metainfo cannot be read"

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

  # The component, its menu entry and its developer share the application's id and its name-space.
  local id launchable developer
  id=$(sed -n 's/^id //p' "$work/facts")
  [[ $id == "$app_id" ]] || fail "component id '$id' is not the build's id $app_id"
  [[ $id == *.*.* ]] || fail "component id '$id' is not a reverse domain name"
  launchable=$(sed -n 's/^launchable //p' "$work/facts")
  [[ $launchable == "$app_id.desktop" && -f $build_dir/packaging/$launchable ]] ||
    fail "launchable '$launchable' is not the build's menu entry $app_id.desktop"
  developer=$(sed -n 's/^developer //p' "$work/facts")
  [[ $developer == "${app_id%.*} "?* ]] ||
    fail "the developer '$developer' has no name or no id in the name-space ${app_id%.*}"

  # Software centres cut a summary longer than 35 characters (Flathub refuses one), in every language.
  local language length summary
  while read -r language length summary; do
    ((length <= 35)) || fail "the summary in $language is $length characters long: '$summary'"
  done < <(sed -n 's/^summary //p' "$work/facts")
  grep -q '^summary C ' "$work/facts" || fail "the metainfo has no summary"

  # The releases are the ones NEWS tells, each with its description, as AppStream's own reader of
  # NEWS makes them; the newest is the version being built, released on the day of the package's
  # newest changelog entry.
  cp "$metainfo" "$work/from-news.xml"
  if ! appstreamcli news-to-metainfo "$source_dir/NEWS" "$work/from-news.xml" "$work/from-news.xml" >&2; then
    fail "appstreamcli cannot read NEWS"
  elif ! diff -u <(releases_of "$work/from-news.xml") <(releases_of "$metainfo") >&2; then
    fail "the metainfo's releases differ from NEWS (- NEWS as appstreamcli reads it, + metainfo)"
  fi
  local newest changelog_day
  newest=$(releases_of "$metainfo" | head -n 1)
  changelog_day=$(date -u -d "@$(dpkg-parsechangelog -l "$packaging/deb/changelog" -STimestamp)" +%F)
  [[ $newest == "release $version $changelog_day" ]] ||
    fail "the newest release is '$newest', not 'release $version $changelog_day'"
  releases_of "$metainfo" | awk '/^release / { if (bare) exit 1; bare = 1; next } { bare = 0 } END { exit bare }' ||
    fail "a release has no description"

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
  need appstreamcli readelf man lexgrog
  local prefix=$work/prefix
  stage "$prefix"

  (cd "$prefix" && find . ! -type d | sed 's:^\./::' | LC_ALL=C sort) >"$work/installed"
  expected_files "$program_dir" upstream >"$work/expected"
  if ! diff -u "$work/expected" "$work/installed" >&2; then
    fail "the installed files differ from the expected list (- expected, + installed)"
  fi

  local program=$prefix/$program_dir/tesselka
  [[ -x $program ]] || fail "$program is not executable"
  if readelf -d "$program" 2>/dev/null | grep -E '\((RPATH|RUNPATH)\)' >&2; then
    fail "the installed program carries a library search path"
  fi
  # Wayland compositors know the windows by the menu entry's name, which the program gives Qt (a
  # string of UTF-16 units, whose zero bytes go here).
  grep -qaF "$app_id" < <(tr -d '\0' <"$program") ||
    fail "the program does not carry the application's id $app_id"

  local size file
  for size in "${icon_sizes[@]}"; do
    file=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [[ -f $file ]] || continue
    [[ $(png_size "$file") == "$size $size" ]] ||
      fail "the ${size}x${size} icon is $(png_size "$file") pixels"
  done
  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" 2>/dev/null ||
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
}

# install_tree on a build of its own, configured with another application's id (kept beside the
# package's build, so that later runs build only what changed): every name and every reference
# is that id's, and the default id is nowhere, not in the program either.
check_other_app_id() {
  need appstreamcli readelf man lexgrog
  local other=net.tesselka_check.other
  local other_build=$build_dir/packaging/other-app-id-build
  if ! { "$cmake_command" -S "$source_dir" -B "$other_build" -G "$cmake_generator" \
           -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTESSELKA_APP_ID="$other" &&
         "$cmake_command" --build "$other_build"; } >"$work/other-build.log" 2>&1; then
    tail -n 40 "$work/other-build.log" >&2
    fail "the build with TESSELKA_APP_ID=$other failed"
    return
  fi
  app_id=$other build_dir=$other_build config=Release program_dir=games check_install_tree
  if grep -rlF "$default_app_id" "$work/prefix" >&2 ||
      find "$work/prefix" -name "*$default_app_id*" | grep . >&2; then
    fail "the install with TESSELKA_APP_ID=$other still names $default_app_id"
  fi
  grep -qaF "$default_app_id" < <(tr -d '\0' <"$work/prefix/games/tesselka") &&
    fail "the program built with TESSELKA_APP_ID=$other still carries $default_app_id"
  return 0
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
  debian_version=$(changelog_version "$packaging/deb/changelog")
  [[ $debian_version == "$version"-* ]] ||
    fail "packaging/deb/changelog's newest entry is '$debian_version', not $version-N"
  [[ ${deb##*/} == "tesselka_${debian_version}_$(dpkg --print-architecture).deb" ]] ||
    fail "the package is called ${deb##*/}"

  # The same files as the staging install, under /usr, owned by root, with plain modes.
  dpkg-deb -c "$deb" >"$work/contents"
  awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' "$work/contents" |
    LC_ALL=C sort >"$work/packaged"
  expected_files games debian >"$work/expected"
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
  local doc=$work/unpacked/usr/share/doc/tesselka

  # The changelog is one dpkg reads, and its newest entry is the package's version.
  local newest
  newest=$(gunzip -c "$doc/changelog.Debian.gz" 2>/dev/null >"$work/changelog" &&
           changelog_version "$work/changelog" 2>&1) || fail "dpkg cannot read the changelog: $newest"
  [[ $newest == "$debian_version" ]] || fail "the changelog's newest entry is '$newest', not $debian_version"
  check_copyright "$doc/copyright"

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

# The field FIELD of the paragraph of the machine-readable copyright FILE whose first line is
# FIRST, a line each: the value on the field's own line, then its continuation lines without
# their leading space, a lone dot standing for an empty line.
copyright_field() {
  awk -v first="$2" -v field="$3" '
    BEGIN { RS = ""; FS = "\n" }
    $1 == first {
      for (i = 1; i <= NF; i++) {
        if (index($i, field ":") == 1) {
          value = substr($i, length(field) + 2)
          sub(/^ /, "", value)
          if (value != "") print value
          taking = 1
        } else if (taking && $i ~ /^ /) {
          line = substr($i, 2)
          print (line == "." ? "" : line)
        } else {
          taking = 0
        }
      }
    }' "$1"
}

# The package's copyright (FILE) is in Debian's machine-readable form, gives the licence and the
# copyright line of LICENSE, and has a paragraph of its own for each picture whose licence
# artwork/CREDITS.md says is not the program's.
check_copyright() {
  local file=$1
  [[ $(head -n 1 "$file") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "the copyright is not in Debian's machine-readable form"
  local licence_text
  licence_text=$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE")
  [[ $(copyright_field "$file" "License: Expat" License | tail -n +2) == "$licence_text" ]] ||
    fail "the copyright's Expat licence is not the text of LICENSE"
  local copyright_line
  copyright_line=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
  [[ $(copyright_field "$file" "Files: *" Copyright) == "$copyright_line" ]] ||
    fail "the copyright of Files: * is not LICENSE's '$copyright_line'"

  local picture licence
  while IFS='|' read -r picture licence; do
    [[ $licence == *"same licence as the program"* ]] && continue
    [[ -n $(copyright_field "$file" "Files: artwork/$picture" License) ]] ||
      fail "the copyright has no paragraph for artwork/$picture, whose licence is: $licence"
  done < <(awk '/^### .*`pictures\/[^`]*`/ { match($0, /`pictures\/[^`]*`/); picture = substr($0, RSTART + 1, RLENGTH - 2) }
                picture && /\*\*Licence:\*\*/ { sub(/.*\*\*Licence:\*\* */, ""); print picture "|" $0; picture = "" }' \
             "$source_dir/artwork/CREDITS.md")
}

# Runs tools/package.sh from SOURCE into BUILD with the time zone TZ, the locale LC_ALL and the
# umask UMASK given; prints the package's path.
package_with() {
  local source=$1 build=$2 tz=$3 locale=$4 mask=$5
  (umask "$mask" && cd / && TZ=$tz LC_ALL=$locale TESSELKA_HOMEPAGE=$homepage \
     "$source/tools/package.sh" "$build") 2>>"$work/package.log" | tail -n 1
}

# Tells how two packages differ: their members, their control data, their lists of files, and the
# files whose contents differ.
explain_difference() {
  local a=$1 b=$2 side
  for side in a b; do
    mkdir -p "$work/$side"
    dpkg-deb -R "${!side}" "$work/$side"
    { ar tv "${!side}" && dpkg-deb -c "${!side}"; } >"$work/$side.list"
  done
  diff -u "$work/a.list" "$work/b.list" >&2 || true
  diff -ru "$work/a/DEBIAN" "$work/b/DEBIAN" >&2 || true
  (cd "$work/a" && find . -type f ! -path './DEBIAN/*' -print0 | sort -z |
     xargs -0 -I{} sh -c 'cmp -s "$1" "$2/$1" || echo "contents differ: $1"' sh {} "$work/b") >&2
}

# tools/package.sh twice: in its usual build folder, and from a copy of the sources in folders of
# other names and depths, made later, in another time zone, locale and umask. Both packages must
# be the same, byte for byte. The copy and its build are kept beside the package's build, the copy
# refreshed with the files that changed since.
check_reproducible_package() {
  need dpkg-deb dpkg-shlibdeps dpkg-buildflags dpkg-parsechangelog cmp ar
  local kept=$build_dir/packaging/reproducible-elsewhere
  local copy=$kept/another/folder/tesselka-copy entry
  mkdir -p "$copy"
  for entry in "$source_dir"/* "$source_dir"/.[!.]*; do
    case ${entry##*/} in
      .git | build*) continue ;;
    esac
    [[ $build_dir == "$entry" || $build_dir == "$entry"/* ]] && continue
    cp -RPu "$entry" "$copy/"
  done

  local first second
  first=$(package_with "$source_dir" "$package_build_dir" UTC C.UTF-8 022)
  second=$(package_with "$copy" "$kept/build-of-the-copy" XYZ-14 C 002)
  if [[ ! -f $first || ! -f $second ]]; then
    cat "$work/package.log" >&2
    fail "tools/package.sh made no package"
    return
  fi
  sha256sum "$first" "$second" >&2
  if ! cmp "$first" "$second" >&2; then
    explain_difference "$first" "$second"
    fail "the two packages differ"
  fi
}

check_installed_program_starts() {
  need Xvfb xdotool xprop
  local prefix=$work/prefix
  stage "$prefix"
  local entry=$prefix/share/applications/$app_id.desktop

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
  desktop_entry | metainfo | install_tree | other_app_id | debian_package | reproducible_package | \
    installed_program_starts)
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
