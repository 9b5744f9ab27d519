#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Zentriscal
# need, when any is missing. As root it runs apt-get; otherwise it prints the
# one command to run.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev qt6-image-formats-plugins
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool x11-apps imagemagick openbox
    desktop-file-utils zlib1g-dev libwebp-dev libpng-dev libjpeg-dev python3-pil
    python3 dpkg-dev file
    clang-format clang-tidy
    help2man lintian appstream
    ffmpeg webp
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libavfilter-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Zentriscal needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
