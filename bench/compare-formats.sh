#!/usr/bin/env bash
# zentriscal-render end to end (read, kaleidoscope, write) on a 4000 x 3000
# photograph, in every format it reads and writes, on 1 and 2 threads, beside
# GEGL's kaleidoscope (gegl:mirrors, GIMP's Kaleidoscope) PNG to PNG and
# ImageMagick writing the same kaleidoscope as PNG, in alternation, RUNS
# times each. Prints the wall time, the CPU time (user + system) and the
# peak memory of every run, the medians of the wall times, the files' sizes
# and the ratios that the targets are set on.
#
#   bench/compare-formats.sh [build/release/tools/zentriscal-render]
#
# Needs the Debian packages gegl and imagemagick.
set -euo pipefail
tool="$(realpath "${1:-build/release/tools/zentriscal-render}")"
source "$(dirname "$0")/timed-runs.sh"
needs_programs "gegl imagemagick" gegl convert
runs="${RUNS:-3}"
enter_scratch_folder

# The photograph, the same every time: ImageMagick's plasma (detail at
# every scale), softened, with a photograph's grain, saved at quality 92
# (2.8 MB); and the same pixels as PNG (ImageMagick's default).
convert -seed 7 -size 4000x3000 plasma:fractal -blur 0x1 -attenuate 0.1 +noise Gaussian \
    -quality 92 photo.jpg
convert photo.jpg photo.png
# The kaleidoscope's pixels, for ImageMagick's PNG writer.
"$tool" --quiet --apex 2000,1500 photo.jpg kaleidoscope.bmp

render="--quiet --apex 2000,1500"
declare -A commands=(
    [jpeg-bmp-1]="$tool $render --threads 1 photo.jpg out.bmp"
    [jpeg-bmp-2]="$tool $render --threads 2 photo.jpg out.bmp"
    [jpeg-jpeg-1]="$tool $render --threads 1 photo.jpg out.jpg"
    [jpeg-jpeg-2]="$tool $render --threads 2 photo.jpg out.jpg"
    [jpeg-png-1]="$tool $render --threads 1 photo.jpg out.png"
    [jpeg-png-2]="$tool $render --threads 2 photo.jpg out.png"
    [jpeg-webp-1]="$tool $render --threads 1 photo.jpg out.webp"
    [jpeg-webp-2]="$tool $render --threads 2 photo.jpg out.webp"
    [png-png-1]="$tool $render --threads 1 photo.png out2.png"
    [png-png-2]="$tool $render --threads 2 photo.png out2.png"
    [gegl-mirrors]="gegl photo.png -o gegl.png -- gegl:mirrors n-segs=7"
    [magick-png]="convert kaleidoscope.bmp magick.png"
    [magick-png-1]="convert kaleidoscope.bmp -define png:compression-level=1 magick1.png"
)
order=(jpeg-bmp-1 jpeg-bmp-2 jpeg-jpeg-1 jpeg-jpeg-2 jpeg-png-1 jpeg-png-2 jpeg-webp-1
    jpeg-webp-2 png-png-1 png-png-2 gegl-mirrors magick-png magick-png-1)
for ((run = 1; run <= runs; run++)); do
    for name in "${order[@]}"; do
        timed_run "$name" ${commands[$name]}
    done
done
echo
print_medians "${order[@]}"
echo
for file in photo.jpg photo.png out.bmp out.jpg out.png out.webp out2.png gegl.png magick.png \
    magick1.png; do
    printf '%-16s %11d bytes\n' "$file" "$(stat -c %s "$file")"
done
# The PNG written holds the kaleidoscope's pixels exactly.
convert out.png -depth 8 rgb:- | cmp -s - <(convert kaleidoscope.bmp -depth 8 rgb:-) \
    && echo "out.png holds the kaleidoscope's pixels exactly" \
    || echo "out.png DIFFERS from the kaleidoscope"
echo
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
for threads in 1 2; do
    echo "$threads thread(s):" \
        "JPEG->PNG / JPEG->BMP $(ratio "${medians[jpeg-png-$threads]}" "${medians[jpeg-bmp-$threads]}") (target at most 1.6)," \
        "JPEG->WebP / JPEG->BMP $(ratio "${medians[jpeg-webp-$threads]}" "${medians[jpeg-bmp-$threads]}") (at most 2.5)," \
        "GEGL / PNG->PNG $(ratio "${medians[gegl-mirrors]}" "${medians[png-png-$threads]}") (at least 5)"
done
echo "PNG size / ImageMagick's default PNG $(ratio "$(stat -c %s out.png)" "$(stat -c %s magick.png)") (target at most 1.15)"
