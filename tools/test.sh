#!/usr/bin/env bash
# tools/test.sh: installs what is missing, then builds and runs every test: once as the game
# ships, once more with AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build,
# cross-compiled and packed, played under Wine. CMakePresets.json says how each build is made.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
cd "$root"

"$root/tools/setup.sh" --windows

cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test --parallel "$jobs"

# The sanitizers watch the same tests, but for the package checks and the run under valgrind.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize --parallel "$jobs"

# The Windows zip and installer, made as tools/windows.sh makes them for players, then checked
# and played under Wine. Qt for Windows is built once and kept in the cache.
"$root/tools/windows.sh"
ctest --preset windows --parallel "$jobs"
