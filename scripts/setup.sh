#!/usr/bin/env bash
# Installs what building Quellon needs (Debian 12 packages) and builds it into build/.
# Sourced by the other scripts. As root, missing packages are installed with apt-get;
# otherwise the script names them and stops.
set -euo pipefail

quellon_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

quellon_require_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root:  apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

# quellon_build DIR [cmake options...]
quellon_build() {
  local dir=$1
  shift
  cmake -S "$quellon_root" -B "$quellon_root/$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$quellon_root/$dir" -j "$(nproc)" >/dev/null
}

# fonts-liberation2: metric-compatible stand-ins for Arial and Courier New in the windows.
QUELLON_BUILD_PACKAGES=(g++ make cmake qt6-base-dev qt6-svg-dev fonts-liberation2)
# xvfb and xauth: a real X server for the test of the batch run with a screen; python3: the
# CSV table read back by a real CSV reader; clang and its runtimes: the fuzz target;
# util-linux: setpriv for the save test run as another user; poppler-utils: the printed PDF
# read back as text.
QUELLON_TEST_PACKAGES=(libgtest-dev xvfb xauth python3 clang libclang-rt-14-dev util-linux
  poppler-utils)
