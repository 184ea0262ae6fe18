#!/usr/bin/env bash
# tools/play.sh: installs what is missing, builds the game in release mode and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"

"$root/tools/setup.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release
exec "$build/app/tesselka"
