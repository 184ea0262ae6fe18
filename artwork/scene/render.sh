#!/bin/bash
# Renders nerimo.pov at 960 x 720, frames it and writes ../pictures/nerimo.png.
# Fixed settings and no jitter, so the same scene always gives the same picture.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/../pictures/nerimo.png"
border_colour='#BDBD10'
border_width=6

# POV-Ray may only write below the current folder (or /tmp), so render next to the scene.
cd "$here"
raw=".nerimo-render.$$.png"
log=".nerimo-render.$$.log"
trap 'rm -f "$here/$raw" "$here/$log"' EXIT

if ! povray +Inerimo.pov +O"$raw" +W960 +H720 +FN8 -UA \
        +A0.2 +AM2 +R3 -J +Q9 -D -P -V 2>"$log"; then
    cat "$log" >&2
    exit 1
fi

mkdir -p "$(dirname "$out")"
convert "$raw" -alpha off -strip \
    -shave "${border_width}x${border_width}" \
    -bordercolor "$border_colour" -compose Copy -border "$border_width" \
    -depth 8 PNG24:"$out"

echo "wrote $(cd "$(dirname "$out")" && pwd)/$(basename "$out")"
