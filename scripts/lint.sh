#!/usr/bin/env bash
# Checks the project's own sources: clang-format must change nothing, and
# clang-tidy (.clang-tidy) must report nothing, over the compile commands of
# the build folder given (default build/dev).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build/dev}"
cd "$top"

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# clang-tidy runs over the translation units the build compiles (the fuzz
# targets need clang's fuzzer and are left to their own build).
mapfile -t units < <(git ls-files '*.cpp' | grep -v '^fuzz/')
echo "clang-tidy: ${#units[@]} files"
printf '%s\n' "${units[@]}" \
    | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
