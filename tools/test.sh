#!/usr/bin/env bash
# tools/test.sh: installs what is missing, then builds and runs every test: once as the game
# ships, once more with AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build,
# cross-compiled and packed, played under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/tools/setup.sh" --windows

build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --no-tests=error --parallel "$jobs" --timeout 900

# The sanitizers watch the same tests, but for the package checks and the run
# under valgrind, which look at the shipped build and not at the code's behaviour.
sanitized="$root/build/sanitize"
cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSELKA_SANITIZE=ON >/dev/null
cmake --build "$sanitized"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$sanitized" --output-on-failure --no-tests=error --parallel "$jobs" --timeout 1800 \
  --label-exclude "packaging|valgrind"

# The Windows zip and installer, made as tools/windows.sh makes them for players, then checked
# and played under Wine. Qt for Windows is built once and kept in the cache.
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
"$root/tools/windows.sh"
ctest --test-dir "$root/build/windows" --output-on-failure --no-tests=error --parallel "$jobs" --timeout 900
