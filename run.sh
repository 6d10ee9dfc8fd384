#!/usr/bin/env bash
# Installs what is missing, builds the program with the console engines it starts
# (Release, in build-release/) and opens it on a bundled example survey. Arguments go to
# the program: ./run.sh my.qvd opens that file instead, relative to the folder you call
# it from.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"

(
  cd "$root"
  scripts/install-deps.sh
  jobs=$(nproc 2>/dev/null || echo 2)
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARVELIN_BUILD_BENCH=OFF \
    >/dev/null
  cmake --build build-release -j "$jobs" --target Quarvelin
)

# Program switches alone (such as --quit-after-load) still open the example.
file_given=false
for argument in "$@"; do
  case "$argument" in
    --*) ;;
    *) file_given=true ;;
  esac
done
if ! $file_given; then
  set -- "$@" "$root/examples/dipole_dipole_topography.qvd"
fi
exec "$root/build-release/bin/Quarvelin" "$@"
