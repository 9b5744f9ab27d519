#!/usr/bin/env bash
# Frames a second of a 1920 x 1080 video through the kaleidoscope:
# zentriscal-render on 1 and 2 threads, YUV4MPEG2 in and out (the wedge kept,
# and turning one full turn over the video: --turns 1) and MP4 in and out,
# beside GStreamer's kaleidoscope element on the same YUV4MPEG2 frames
# (y4mdec ! videoconvert ! kaleidoscope ! videoconvert ! y4menc), in
# alternation, RUNS times each; with an earlier build of the tool given as
# BEFORE, its YUV4MPEG2 runs alternate with them too. Prints every run's wall
# time, CPU time (user + system) and frames a second, then the medians of
# frames a second and of CPU milliseconds a frame. MP4=0 leaves out the MP4
# runs.
#
#   bench/compare-video-with-gstreamer.sh [build/release/tools/zentriscal-render] [BEFORE]
#
# Needs ffmpeg (for the source video) and GStreamer's tools with the plugin
# that holds kaleidoscope: apt-get install ffmpeg gstreamer1.0-tools
# gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
set -euo pipefail
tool="$(realpath "${1:-build/release/tools/zentriscal-render}")"
before="${2:+$(realpath "$2")}"
for program in ffmpeg gst-launch-1.0; do
    if ! command -v "$program" >/dev/null; then
        echo "compare-video-with-gstreamer.sh needs $program" >&2
        exit 1
    fi
done
runs="${RUNS:-3}"
frames="${FRAMES:-120}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# The same moving test picture every time, 30 frames a second.
ffmpeg -nostdin -loglevel error -f lavfi -i "testsrc2=size=1920x1080:rate=30" \
    -frames:v "$frames" -pix_fmt yuv420p source.y4m
ffmpeg -nostdin -loglevel error -i source.y4m -c:v libx264 -crf 18 -pix_fmt yuv420p source.mp4

declare -A commands=(
    [y4m-1]="$tool --quiet --threads 1 --apex 960,540 source.y4m out.y4m"
    [y4m-2]="$tool --quiet --threads 2 --apex 960,540 source.y4m out.y4m"
    [turning-1]="$tool --quiet --threads 1 --turns 1 --apex 960,540 source.y4m out.y4m"
    [turning-2]="$tool --quiet --threads 2 --turns 1 --apex 960,540 source.y4m out.y4m"
    [before-y4m-1]="$before --quiet --threads 1 --apex 960,540 source.y4m before.y4m"
    [before-y4m-2]="$before --quiet --threads 2 --apex 960,540 source.y4m before.y4m"
    [before-turn-1]="$before --quiet --threads 1 --turns 1 --apex 960,540 source.y4m before.y4m"
    [before-turn-2]="$before --quiet --threads 2 --turns 1 --apex 960,540 source.y4m before.y4m"
    [mp4-1]="$tool --quiet --threads 1 --apex 960,540 source.mp4 out.mp4"
    [mp4-2]="$tool --quiet --threads 2 --apex 960,540 source.mp4 out.mp4"
    [gstreamer-y4m]="gst-launch-1.0 -q filesrc location=source.y4m ! y4mdec ! videoconvert ! kaleidoscope ! videoconvert ! y4menc ! filesink location=gst.y4m"
)
order=(y4m-1 y4m-2 turning-1 turning-2)
[ -n "$before" ] && order+=(before-y4m-1 before-y4m-2 before-turn-1 before-turn-2)
order+=(gstreamer-y4m)
[ "${MP4:-1}" = 0 ] || order+=(mp4-1 mp4-2)
declare -A rates cpus
for ((run = 1; run <= runs; run++)); do
    for name in "${order[@]}"; do
        # Every command starts with the disk idle: the last one's output
        # removed and nothing left to write (a run writes hundreds of
        # megabytes; the writing of one run otherwise slows the next).
        rm -f out.y4m out.mp4 before.y4m gst.y4m
        sync
        /usr/bin/time -f "%e %U %S" -o time.txt ${commands[$name]}
        read -r wall user system < time.txt
        rate="$(awk -v f="$frames" -v w="$wall" 'BEGIN { printf "%.1f", f / w }')"
        rates[$name]+="$rate "
        cpus[$name]+="$(awk -v u="$user" -v s="$system" -v f="$frames" 'BEGIN { printf "%.1f", 1000 * (u + s) / f }') "
        printf '%-14s run %d: %6.2f s wall, %6.2f s CPU, %6.1f frames/s (load %s)\n' \
            "$name" "$run" "$wall" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
            "$rate" "$(cut -d' ' -f1 /proc/loadavg)"
    done
done
echo
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
for name in "${order[@]}"; do
    printf '%-14s median %6.1f frames/s, %6.1f ms CPU a frame\n' "$name" \
        "$(median <<<"${rates[$name]}")" "$(median <<<"${cpus[$name]}")"
done
