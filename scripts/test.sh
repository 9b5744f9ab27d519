#!/usr/bin/env bash
# Builds Zentriscal with its tests and runs every test: first the optimised
# build, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the asan preset).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
jobs="$(nproc)"

# In CI every compiler warning is an error.
werror=OFF
if [ "${CI:-}" = "true" ]; then
    werror=ON
fi

cmake -S "$top" -B "$top/build/dev" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZENTRISCAL_WERROR="$werror" >/dev/null
cmake --build "$top/build/dev" -j "$jobs"
# Formatting and clang-tidy over the project's own files.
"$top/scripts/lint.sh" "$top/build/dev"
ctest --test-dir "$top/build/dev" --output-on-failure -j "$jobs"

# Any sanitizer report fails the test that caused it. Leaks are detected;
# the suppressions file names the few a system library keeps on purpose.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan-suppressions.txt:print_suppressions=0"
cmake -S "$top" --preset asan -G Ninja -DZENTRISCAL_WERROR="$werror" >/dev/null
cmake --build "$top/build/asan" -j "$jobs"
ctest --test-dir "$top/build/asan" --output-on-failure -j "$jobs"
