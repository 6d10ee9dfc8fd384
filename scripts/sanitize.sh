#!/usr/bin/env bash
# Builds every target with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (with float-to-integer overflow, which -fsanitize=undefined leaves out) in
# build-asan/ and runs the whole suite there, the window and 3D-viewer tests included
# (or the tests matching the given ctest -R pattern). The benchmarks are built, not run.
#   scripts/sanitize.sh                 every test
#   scripts/sanitize.sh 'Reader|Palette' only those
# SANITIZE_JOBS limits the parallel build and test jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --clang

jobs=${SANITIZE_JOBS:-$(nproc 2>/dev/null || echo 2)}
# A build folder that another compiler configured is made anew: CMake keeps the
# compiler of the first configuration.
if [ -f build-asan/CMakeCache.txt ] &&
   ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUARVELIN_SANITIZE=address,undefined,float-cast-overflow -DQUARVELIN_BUILD_BENCH=ON
cmake --build build-asan -j "$jobs"

# Any report is a failure, also one from UndefinedBehaviorSanitizer.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

args=(--output-on-failure -j "$jobs")
if [ $# -gt 0 ]; then
  args+=(-R "$1")
fi
ctest --test-dir build-asan "${args[@]}"
