#!/usr/bin/env bash
# Installs what is missing, builds the program with the console engines it starts
# (Release, in build-release/) and opens it on a bundled example survey. Arguments go to
# the program: ./run.sh my.qvd opens that file instead, relative to the folder you call
# it from.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"

# The program needs a display unless it only opens a file and quits. Say so before the
# build rather than after it.
quit_after_load=false
for argument in "$@"; do
  [ "$argument" = "--quit-after-load" ] && quit_after_load=true
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if $quit_after_load; then
    export QT_QPA_PLATFORM=offscreen
  else
    echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); run it in a desktop session, or add --quit-after-load to only open the survey offscreen." >&2
    exit 1
  fi
fi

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
