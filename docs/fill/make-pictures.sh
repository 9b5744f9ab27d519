#!/usr/bin/env bash
# Makes the pictures of the README's fill example: a source drawn with
# ImageMagick, its kaleidoscope and its seamless fill by zentriscal-render.
#
#   docs/fill/make-pictures.sh [build/release/tools/zentriscal-render]
set -euo pipefail
tool="$(realpath "${1:-build/release/tools/zentriscal-render}")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
convert -size 480x320 gradient:'#1a2a6c-#fdbb2d' \
    -fill '#c0392b' -draw 'circle 300,110 300,175' -fill '#27ae60' -draw 'circle 390,230 390,270' \
    -fill '#f5f5f5' -draw 'polygon 250,160 470,40 470,90' -fill '#8e44ad' -draw 'rectangle 260,250 340,320' \
    -fill '#f1c40f' -draw 'circle 430,140 430,160' -blur 0x1 -type TrueColor BMP3:source.bmp
"$tool" --facets 10 --apex 240,160 --rotation 0.2 source.bmp kaleidoscope.bmp
"$tool" --fill --size 640x320 --facets 10 --apex 240,160 --rotation 0.2 source.bmp fill.bmp
for picture in source kaleidoscope fill; do
    convert "$picture.bmp" -strip "$here/$picture.png"
done
