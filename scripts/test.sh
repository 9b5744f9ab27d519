#!/usr/bin/env bash
# Builds Zentriscal with its tests and runs every test.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
jobs="$(nproc)"

cmake -S "$top" -B "$top/build/dev" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build/dev" -j "$jobs"
ctest --test-dir "$top/build/dev" --output-on-failure -j "$jobs"
