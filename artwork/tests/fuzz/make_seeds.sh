#!/usr/bin/env bash
# artwork/tests/fuzz/make_seeds.sh: writes the fuzzer's seeds into a folder: small PNG, JPEG, GIF, BMP and WebP files
# of one picture, each kind in the ways its files differ (transparent, with a palette, 16 bits, progressive, lossless,
# with text and an orientation tag), made with ImageMagick.
#
#   artwork/tests/fuzz/make_seeds.sh FOLDER
set -euo pipefail
out=${1:?the folder to write the seeds into}
mkdir -p "$out"
picture=(-size 48x36 gradient:'#1a8040-#2040c0' -fill '#e0e0e0' -draw 'circle 24,18 24,6')
see_through=(-size 48x36 xc:none -fill '#c02020' -draw 'rectangle 6,6 30,24' -channel A -evaluate multiply 0.6 +channel)
make() {
  convert "${picture[@]}" "$@"
}
make -strip -depth 8 PNG24:"$out/plain.png"
convert "${see_through[@]}" -strip "$out/transparent.png"
make -strip -colors 8 PNG8:"$out/palette.png"
make -strip -depth 16 PNG48:"$out/sixteen-bits.png"
make -depth 8 -set comment "a comment of the picture" PNG24:"$out/text.png"  # with its text chunks
make -strip -quality 85 "$out/baseline.jpg"
make -strip -quality 85 -interlace Plane "$out/progressive.jpg"
make -strip -quality 85 -sampling-factor 1x1 "$out/no-subsampling.jpg"
make -quality 85 -orient RightTop -set comment "turned" "$out/turned.jpg"
make -strip -colors 8 "$out/plain.gif"
make -strip -colors 8 -interlace GIF "$out/interlaced.gif"
make -strip BMP3:"$out/plain.bmp"
make -strip -colors 8 -type Palette BMP3:"$out/palette.bmp"
convert "${see_through[@]}" -strip BMP:"$out/transparent.bmp"
make -strip -quality 80 "$out/lossy.webp"
make -strip -define webp:lossless=true "$out/lossless.webp"
convert "${see_through[@]}" -strip -quality 80 "$out/transparent.webp"
ls "$out" | wc -l
