#!/usr/bin/env bash
# Makes the desktop open ".qvd" data files with Quarvelin: writes a desktop entry and a
# MIME type for the current user and makes Quarvelin the type's default program. Run it
# yourself once after building; the program never changes these files.
#   scripts/install-desktop.sh [path of the Quarvelin program]
# Default: build-release/bin/Quarvelin of this source tree (./run.sh builds it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build-release/bin/Quarvelin}"
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
if [ ! -x "$program" ]; then
  echo "install-desktop: no program at $program (build it with ./run.sh first)" >&2
  exit 1
fi

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
applications="$data_home/applications"
mime_packages="$data_home/mime/packages"
mkdir -p "$applications" "$mime_packages"

case "$program" in
  *$'\n'* | *$'\r'*)
    echo "install-desktop: a program path with a line break cannot go into a desktop entry" >&2
    exit 1
    ;;
esac
# The Exec key takes a quoted argument: \, ", ` and $ escaped inside double quotes, every
# backslash of the result doubled once more by the desktop-entry string rules, and % as
# %% (a field code otherwise).
quoted=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')

mime_type="application/x-quarvelin-data"
cat >"$applications/quarvelin.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Quarvelin
Comment=Interpretation of 2D resistivity and IP surveys
Exec="$quoted" %f
Terminal=false
MimeType=$mime_type;
Categories=Science;Education;
DESKTOP

cat >"$mime_packages/quarvelin.xml" <<MIME
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="$mime_type">
    <comment>Quarvelin data</comment>
    <glob pattern="*.qvd"/>
  </mime-type>
</mime-info>
MIME

# The desktop's caches, where their tools exist.
if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$data_home/mime" >/dev/null 2>&1 || true
fi
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$applications" >/dev/null 2>&1 || true
fi
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default quarvelin.desktop "$mime_type" >/dev/null 2>&1 || true
fi
echo "install-desktop: $applications/quarvelin.desktop and $mime_packages/quarvelin.xml written"
