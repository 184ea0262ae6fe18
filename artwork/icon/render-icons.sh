#!/bin/bash
# Regenerates the icon PNGs and the Windows .ico from tesselka.svg.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

read -r -a png_sizes < <(sed -n "s/^png //p" sizes.txt)
read -r -a ico_sizes < <(sed -n "s/^ico //p" sizes.txt)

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
