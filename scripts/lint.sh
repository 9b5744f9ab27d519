#!/usr/bin/env bash
# Checks the project's own sources: clang-format must change nothing, and
# clang-tidy (.clang-tidy) must report nothing, over the compile commands of
# the build folder given (default build/dev).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build/dev}"
cd "$top"

# The project's source folders, found without git, so that a copy of the
# sources without its history is checked the same way.
sourceFiles() {
    find "$@" -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort
}

mapfile -t sources < <(sourceFiles src tools tests bench fuzz)
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# clang-tidy runs over the program's and the tools' translation units (the
# headers they include are checked with them); tests and benchmarks are held
# to the compiler's warnings.
mapfile -t units < <(sourceFiles src tools | grep '\.cpp$')
echo "clang-tidy: ${#units[@]} files"
printf '%s\n' "${units[@]}" \
    | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
