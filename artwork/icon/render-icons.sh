#!/bin/bash
# Regenerates the icon PNGs and the Windows .ico from tesselka.svg.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

png_sizes=(16 22 24 32 48 64 128 256)
ico_sizes=(16 24 32 48 64 128 256)

mkdir -p png
for n in "${png_sizes[@]}"; do
    rsvg-convert --width "$n" --height "$n" --format png tesselka.svg --output "png/tesselka-$n.png"
done

ico_inputs=()
for n in "${ico_sizes[@]}"; do
    ico_inputs+=("png/tesselka-$n.png")
done
convert "${ico_inputs[@]}" tesselka.ico

echo "wrote ${#png_sizes[@]} PNGs in $here/png and $here/tesselka.ico"
