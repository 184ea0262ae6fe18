#!/usr/bin/env bash
# bench/run.sh: builds a release build in build/bench and runs every benchmark, then prints the report.
#
#   bench/run.sh [--rounds N] [--compare TITLE=EXE]... [-- extra tesselka_bench arguments]
#
# In-process timings first (Google Benchmark, headless on Qt's offscreen
# platform), then a dropped photograph beside a plain load of it, time and
# memory (bench/drop_picture.cpp), what hostile dropped files cost
# (bench/hostile_drops.cpp), a key in the chooser with texts up to 8 Mi
# characters long and with an assistive tool listening (AT-SPI), then start-up
# time and resident memory on a display server
# of its own (bench/startup.py), with a step-by-step account of the start-up
# (timed, and counted by callgrind). Nothing here is part of the tests.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/bench"
rounds=10
bench_args=()
compare=()
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --compare) compare+=(--compare "$2"); shift 2 ;;
    --) shift; bench_args=("$@"); break ;;
    *) echo "usage: bench/run.sh [--rounds N] [--compare TITLE=EXE]... [-- tesselka_bench arguments]" >&2; exit 2 ;;
  esac
done

# The build and display packages, and the reference program: Fifteen from sgt-puzzles.
"$root/tools/setup.sh" --bench
# Debian's python3, which has the python3-xlib that setup.sh installs.
python=/usr/bin/python3

(cd "$root" && cmake --preset bench >/dev/null)
cmake --build "$build" --target tesselka minimal_qt_window tesselka_bench tesselka_startup_sections tesselka_drop_bench tesselka_long_text_bench tesselka_hostile_drops_bench

echo
echo "## In-process (Google Benchmark, QT_QPA_PLATFORM=offscreen)"
echo
QT_QPA_PLATFORM=offscreen "$build/bench/tesselka_bench" \
  --benchmark_out="$build/in_process.json" --benchmark_out_format=json "${bench_args[@]}"

echo
echo "## A dropped picture: a 6000 x 4000 JPEG read into pieces, beside a plain QImage load"
echo
QT_QPA_PLATFORM=offscreen "$build/bench/tesselka_drop_bench"
echo
QT_QPA_PLATFORM=offscreen "$build/bench/tesselka_drop_bench" --rounds 0 --fixed-mmap-threshold

echo
echo "## Hostile drops: what each costs the reader of dropped pictures"
echo
QT_QPA_PLATFORM=offscreen "$build/bench/tesselka_hostile_drops_bench"

echo "## A move on X11 (Xvfb, no window manager), before and after a completion dialog"
echo
# Offscreen hides what native windows cost: on X11 each one is moved, exposed and flushed by the
# server, so the moves are timed there too.
"$python" "$root/tests/testkit.py" run --window-manager none -- env QT_QPA_PLATFORM=xcb \
  "$build/bench/tesselka_bench" --benchmark_filter='BM_Move_(WithRepaint|RepaintedArea)' \
  --benchmark_out="$build/in_process_x11.json" --benchmark_out_format=json

echo
echo "## A key in the chooser with a long text (QT_QPA_PLATFORM=offscreen)"
echo
QT_QPA_PLATFORM=offscreen "$build/bench/tesselka_long_text_bench"

echo
echo "## A key in the chooser with a megabyte, an assistive tool listening (AT-SPI) and not"
echo
python3 "$root/bench/chooser_accessibility.py" --exe "$build/app/tesselka"

echo
echo "## Start-up and memory"
echo
"$python" "$root/bench/startup.py" \
  --tesselka "$build/app/tesselka" \
  --minimal "$build/bench/minimal_qt_window" \
  --sections "$build/bench/tesselka_startup_sections" --fix-estimates --callgrind \
  --rounds "$rounds" "${compare[@]}" \
  --in-process-json "$build/in_process.json" \
  --json-out "$build/startup.json" \
  --screenshots "$build/screenshots"
