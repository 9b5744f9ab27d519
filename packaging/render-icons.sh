#!/usr/bin/env bash
# Renders the icon's PNG sizes from packaging/zentriscal.svg with ImageMagick.
# The PNGs are kept in the repository, so a build needs no SVG renderer; run
# this again after changing the SVG.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$here/icons"
for size in 16 32 48 64 128 256; do
    convert -background none -density 96 "$here/zentriscal.svg" -resize "${size}x${size}" \
        -depth 8 -strip "$here/icons/zentriscal-$size.png"
done
