#!/usr/bin/env bash
# Builds the fuzzers of the file readers with clang's libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer in build-fuzz/ and runs one of them for a while on the
# fixtures of its format. Not part of the test run.
#   scripts/fuzz.sh                    the ".xls" reader for 600 s
#   scripts/fuzz.sh 60                 for 60 s
# FUZZ_JOBS parallel fuzzing processes (default 1); SANITIZE_JOBS the build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --clang

seconds=${1:-600}
jobs=${SANITIZE_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUARVELIN_SANITIZE=address,undefined,float-cast-overflow -DQUARVELIN_FUZZ=ON \
  -DQUARVELIN_BUILD_UI=OFF -DQUARVELIN_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target xls_sheet_fuzzer

# The corpus grows in build-fuzz/; the fixtures seed it.
corpus=build-fuzz/corpus/xls
mkdir -p "$corpus" build-fuzz/findings
cp -n dataio/ui/tests/sheets/*.xls "$corpus"/ 2>/dev/null || true
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
args=(-max_total_time="$seconds" -rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=10
      -max_len=65536 -artifact_prefix=findings/ -print_final_stats=1)
if [ "${FUZZ_JOBS:-1}" -gt 1 ]; then
  args+=(-jobs="$FUZZ_JOBS" -workers="$FUZZ_JOBS")
fi
# In build-fuzz/, where parallel runs leave their logs.
cd build-fuzz
bin/xls_sheet_fuzzer corpus/xls "${args[@]}"
