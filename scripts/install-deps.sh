#!/usr/bin/env bash
# Installs, quietly and only when missing, what building and testing Quarvelin needs
# on Debian 12. Runs as root, or through sudo when it is there.
#   scripts/install-deps.sh           what ./test.sh needs
#   scripts/install-deps.sh --clang   and clang with its sanitizer and fuzzer runtimes
#                                     (scripts/sanitize.sh, scripts/fuzz.sh)
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libjpeg-dev libpng-dev libalglib-dev libcurl4-openssl-dev libssl-dev
  qt6-base-dev qt6-svg-dev libqt6svg6 libqt6opengl6-dev qt6-base-dev-tools
  xvfb xauth locales
  python3-ezdxf
  libxlsxwriter-dev python3-openpyxl
  libzip-dev python3-xlwt
  python3-segyio
  cmark
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libgl1-mesa-dri
)
if [ "${1:-}" = "--clang" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

as_root=()
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] && [ ${#as_root[@]} -eq 0 ]; then
    echo "install-deps: missing packages (${missing[*]}) and not root; install them first." >&2
    exit 1
  fi
  echo "install-deps: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The number readers and writers must not depend on the locale: the tests run them
# under comma-decimal locales too, so make sure those exist.
for loc in de_DE ru_RU; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    "${as_root[@]}" localedef -i "$loc" -f UTF-8 "$loc.UTF-8" >/dev/null 2>&1 || true
  fi
done
