#!/usr/bin/env bash
# tools/fuzz.sh: runs the coverage-guided fuzz target of the drop reader (libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) for a set time, then says what it found: its runs, the crashes, timeouts and memory
# overruns, and the slowest input and the most memory one took when read again by the test build. Outside the test
# command, whose time it would take; the test command replays what it keeps.
#
#   tools/fuzz.sh [--minutes N] [--jobs N] [--keep]
#
#   --minutes N  how long to fuzz (10)
#   --jobs N     fuzzing processes at once (4)
#   --keep       merge what the run found into artwork/tests/fuzz/corpus, the inputs the test command replays
#
# It starts from seeds that artwork/tests/fuzz/make_seeds.sh makes (small PNG, JPEG, GIF, BMP and WebP files) and
# from the kept corpus. An input that crashed, took longer than the game's time limit (2 s) or more memory than
# 2 GiB is written to build/fuzz/run/found/; a crash's belongs in artwork/tests/fuzz/crashes/ once it is mended.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes=10 jobs=4 keep=0
while (($#)); do
  case $1 in
    --minutes) minutes=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) sed -n '5,13s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2; exit 2 ;;
  esac
done
cd "$root"

"$root/tools/setup.sh" --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
cmake --preset test >/dev/null
cmake --build --preset test --target artwork_decode_fuzz

run=build/fuzz/run
rm -rf "$run"
mkdir -p "$run/seeds" "$run/corpus" "$run/found"
artwork/tests/fuzz/make_seeds.sh "$run/seeds" >/dev/null
cp artwork/tests/fuzz/corpus/* "$run/corpus/" 2>/dev/null || true
fuzzer=build/fuzz/artwork/artwork_reader_fuzzer
echo "fuzzing for $minutes minutes with $jobs processes; the log: $run/fuzz.log"
# The time limit is the game's; -malloc_limit_mb lets the reader's own checks of memory (twice the decoding limit)
# through and stops a single larger allocation.
"$fuzzer" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time=$((minutes * 60)) \
  -timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=512 -artifact_prefix="$run/found/" \
  "$run/corpus" "$run/seeds" >"$run/fuzz.log" 2>&1 || true
summary=$(grep -E '^#[0-9]+: cov:' "$run/fuzz.log" | tail -n 1)
[[ -n $summary ]] || { tail -n 20 "$run/fuzz.log"; echo "fuzz: the fuzzer gave no figures" >&2; exit 1; }

# The corpus made minimal: the fewest inputs that reach all the code the run reached.
mkdir -p "$run/minimal"
"$fuzzer" -merge=1 -timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=512 "$run/minimal" "$run/corpus" "$run/seeds" \
  >"$run/merge.log" 2>&1
replay=$(build/test/artwork/artwork_decode_fuzz --replay "$run/minimal" 2>/dev/null | tail -n 2 || true)
found=$(find "$run/found" -type f | wc -l)
echo "runs, coverage and corpus at the end: $summary"
echo "crashes, timeouts and memory overruns: $(find "$run/found" -name 'crash-*' | wc -l)," \
  "$(find "$run/found" -name 'timeout-*' | wc -l), $(find "$run/found" -name 'oom-*' | wc -l)"
echo "the minimal corpus: $(find "$run/minimal" -type f | wc -l) inputs, $(du -sh "$run/minimal" | cut -f1)"
echo "read again by the test build, at 1x and 2x:"
echo "$replay" | sed 's/^/  /'
if ((keep)); then
  rm -rf artwork/tests/fuzz/corpus
  cp -r "$run/minimal" artwork/tests/fuzz/corpus
  echo "kept in artwork/tests/fuzz/corpus"
fi
((found == 0)) || { echo "fuzz: $found inputs found in $run/found" >&2; exit 1; }
