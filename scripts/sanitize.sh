#!/usr/bin/env bash
# Builds the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (with
# float-to-integer overflow, which -fsanitize=undefined leaves out) in
# build-asan/ and runs it (or the tests matching the given ctest -R pattern).
#   scripts/sanitize.sh                 every test
#   scripts/sanitize.sh 'Reader|Palette' only those
# SANITIZE_JOBS limits the parallel build and test jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=${SANITIZE_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARVELIN_SANITIZE=address,undefined,float-cast-overflow -DQUARVELIN_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"

# Any report is a failure, also one from UndefinedBehaviorSanitizer.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

args=(--output-on-failure -j "$jobs")
if [ $# -gt 0 ]; then
  args+=(-R "$1")
fi
ctest --test-dir build-asan "${args[@]}"
