#!/usr/bin/env bash
# zentriscal-render beside G'MIC on the same 4000 x 3000 24-bit BMP, 14
# facets, files in and out: the kaleidoscope and the seamless fill on 1 and
# 2 threads, and G'MIC's mirrored fold (a true kaleidoscope of the picture's
# middle, itself multithreaded), in alternation, RUNS times each. Prints the
# wall time, the CPU time (user + system) and the peak memory of every run,
# then the medians of the wall times. Given an earlier build of the tool as
# BEFORE, its kaleidoscope and fill on 2 threads run in the same alternation.
#
#   bench/compare-with-gmic.sh [build/release/tools/zentriscal-render] [BEFORE]
#
# Needs the Debian packages gmic and imagemagick (for the source picture).
set -euo pipefail
tool="$(realpath "${1:-build/release/tools/zentriscal-render}")"
before="${2:+$(realpath "$2")}"
source "$(dirname "$0")/timed-runs.sh"
needs_programs "gmic imagemagick" gmic convert
runs="${RUNS:-5}"
enter_scratch_folder

# A picture with detail everywhere, the same every time.
convert -seed 7 -size 4000x3000 plasma:fractal -type TrueColor BMP3:source.bmp

fold='P=2*pi/7;dx=x-w/2;dy=y-h/2;r=sqrt(dx^2+dy^2);a=atan2(dy,dx);a-=P*floor(a/P);a=a>P/2?P-a:a;I(#0,w/2+r*cos(a),h/2+r*sin(a),0,1,3)'
declare -A commands=(
    [zentriscal-1]="$tool --quiet --threads 1 --apex 2000,1500 source.bmp out.bmp"
    [zentriscal-2]="$tool --quiet --threads 2 --apex 2000,1500 source.bmp out.bmp"
    [fill-1]="$tool --quiet --threads 1 --fill --apex 2000,1500 source.bmp out.bmp"
    [fill-2]="$tool --quiet --threads 2 --fill --apex 2000,1500 source.bmp out.bmp"
    [before-2]="$before --quiet --threads 2 --apex 2000,1500 source.bmp out.bmp"
    [before-fill-2]="$before --quiet --threads 2 --fill --apex 2000,1500 source.bmp out.bmp"
)
order=(zentriscal-1 zentriscal-2 fill-1 fill-2)
[ -n "$before" ] && order+=(before-2 before-fill-2)
order+=(gmic)
for ((run = 1; run <= runs; run++)); do
    for name in "${order[@]}"; do
        if [ "$name" = gmic ]; then
            timed_run "$name" gmic -v -1 source.bmp +fill "$fold" rm[0] -o out.bmp
        else
            timed_run "$name" ${commands[$name]}
        fi
    done
done
echo
print_medians "${order[@]}"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
echo "G'MIC / kaleidoscope on 2 threads $(ratio "${medians[gmic]}" "${medians[zentriscal-2]}") x" \
    "(target at least 25), G'MIC / fill on 2 threads $(ratio "${medians[gmic]}" "${medians[fill-2]}") x" \
    "(at least 20), 1 thread / 2 threads $(ratio "${medians[zentriscal-1]}" "${medians[zentriscal-2]}") x" \
    "(at least 1.4)"
