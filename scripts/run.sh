#!/usr/bin/env bash
# Builds Zentriscal and starts it in the folder that holds its help file.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/dev" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build/dev" --target zentriscal
cd "$top"
exec "$top/build/dev/src/zentriscal"
