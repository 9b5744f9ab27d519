#!/usr/bin/env bash
# The PNG writer's files beside ImageMagick's default PNG of the same
# pixels, and the time of writing them beside writing BMP, on kaleidoscopes
# of three kinds of picture: photographs, flat colours and noise. For each
# picture, in alternation, RUNS times each:
#
#   zentriscal-render --quiet --apex 2000,1500 picture out.bmp   (the kaleidoscope as BMP)
#   zentriscal-render --quiet --apex 2000,1500 picture out.png
#   BEFORE --quiet --apex 2000,1500 picture before.png           (when an earlier build is given)
#
# then ImageMagick's default PNG of the kaleidoscope (`convert out.bmp
# magick.png`, once), and prints the sizes, their ratio to ImageMagick's,
# the median wall times and the PNG / BMP time ratio. Every PNG is checked
# to hold the kaleidoscope's pixels (ImageMagick's compare).
#
#   bench/compare-png.sh [build/release/tools/zentriscal-render] [BEFORE] [photo.jpg ...]
#
# Photographs are JPEG files given on the command line, each scaled to
# 4000 x 3000 and saved at quality 92; without any, ImageMagick's plasma
# softened with a photograph's grain stands in (as in compare-formats.sh).
# Needs the Debian package imagemagick.
set -euo pipefail
tool="$(realpath "${1:-build/release/tools/zentriscal-render}")"
before="${2:+$(realpath "$2")}"
shift $(($# < 2 ? $# : 2))
photos=()
for photo in "$@"; do photos+=("$(realpath "$photo")"); done
source "$(dirname "$0")/timed-runs.sh"
needs_programs imagemagick convert compare
runs="${RUNS:-3}"
enter_scratch_folder

pictures=()
if [ ${#photos[@]} -eq 0 ]; then
    convert -seed 7 -size 4000x3000 plasma:fractal -blur 0x1 -attenuate 0.1 +noise Gaussian \
        -quality 92 photo.jpg
    pictures+=(photo.jpg)
else
    for ((k = 0; k < ${#photos[@]}; k++)); do
        convert "${photos[$k]}" -resize '4000x3000!' -quality 92 "photo$k.jpg"
        pictures+=("photo$k.jpg")
    done
fi
# Flat colours: ImageMagick's logo (138 colours) scaled without blending.
convert logo: -filter point -resize '4000x3000!' -type TrueColor BMP3:flat.bmp
# Noise: every channel of every pixel at random.
convert -size 4000x3000 xc:white -seed 3 -channel RGB +noise Random -type TrueColor BMP3:noise.bmp
pictures+=(flat.bmp noise.bmp)

size_of() { stat -c %s "$1"; }
for picture in "${pictures[@]}"; do
    kind="${picture%.*}"
    walls=()
    order=(bmp png)
    [ -n "$before" ] && order+=(before)
    for ((run = 1; run <= runs; run++)); do
        timed_run bmp "$tool" --quiet --apex 2000,1500 "$picture" out.bmp
        timed_run png "$tool" --quiet --apex 2000,1500 "$picture" out.png
        if [ -n "$before" ]; then
            timed_run before "$before" --quiet --apex 2000,1500 "$picture" before.png
        fi
    done
    convert out.bmp magick.png
    for file in out.png ${before:+before.png}; do
        differing="$(compare -metric AE out.bmp "$file" null: 2>&1 || true)"
        [ "$differing" = 0 ] || { echo "$kind: $file differs in $differing pixels" >&2; exit 1; }
    done
    print_medians "${order[@]}"
    magick="$(size_of magick.png)"
    awk -v name="$kind" -v png="$(size_of out.png)" -v magick="$magick" \
        -v before="${before:+$(size_of before.png)}" -v bmp="${medians[bmp]}" \
        -v time="${medians[png]}" -v beforeTime="${medians[before]:-}" 'BEGIN {
            printf "%s: ImageMagick %.2f MB; PNG %.2f MB (%.3f x), %.2f s (%.2f x BMP %.2f s)",
                name, magick / 1e6, png / 1e6, png / magick, time, time / bmp, bmp
            if (before != "")
                printf "; before %.2f MB (%.3f x), %.2f s (%.2f x BMP)",
                    before / 1e6, before / magick, beforeTime, beforeTime / bmp
            printf "\n\n" }'
done
