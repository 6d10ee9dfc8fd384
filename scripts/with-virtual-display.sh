#!/usr/bin/env bash
# Runs a command under a virtual X server of its own: Xvfb picks a free display and
# tells it through a pipe, so no lock or authority file is needed (whatever $TMPDIR
# holds), and the server ends with the command.
#   scripts/with-virtual-display.sh <command> [arguments...]
set -euo pipefail

fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo_dir/display" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$fifo_dir"' EXIT

read -r -t 20 number <"$fifo_dir/display" || { echo "with-virtual-display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
unset XAUTHORITY
"$@"
