#!/usr/bin/env bash
# Installs what building Quellon needs (Debian 12 packages) and builds it into build/.
# Sourced by the other scripts. As root, missing packages are installed with apt-get;
# otherwise the script names them and stops.
set -euo pipefail

quellon_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

quellon_step() {
  echo "== $*"
}

quellon_require_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    quellon_step "All needed Debian packages are installed"
    return 0
  fi
  if [ "$(id -u)" -eq 0 ]; then
    quellon_step "Installing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root:  apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

# quellon_build DIR [cmake options...] [-- targets...]: configures and builds, showing the
# build's progress. A folder built before is reused: only what changed is built again.
quellon_build() {
  local dir=$1
  shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  quellon_step "Configuring $dir/ ${options[*]}"
  cmake -S "$quellon_root" -B "$quellon_root/$dir" -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
  quellon_step "Building $dir/${targets:+ (${targets[*]})}"
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$quellon_root/$dir" -j "$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$quellon_root/$dir" -j "$(nproc)"
  fi
}

# fonts-liberation2: metric-compatible stand-ins for Arial and Courier New in the windows.
# nlohmann-json3-dev: JSON tables; libminizip-dev, zlib1g-dev and libexpat1-dev, found through
# pkg-config: Excel workbooks.
QUELLON_BUILD_PACKAGES=(g++ make cmake pkg-config qt6-base-dev qt6-svg-dev fonts-liberation2
  nlohmann-json3-dev libminizip-dev zlib1g-dev libexpat1-dev)
# xvfb and xauth: a real X server for the test of the batch run with a screen; python3: the
# CSV table read back by a real CSV reader; python3-scipy: the comparisons' t tests checked;
# clang and its runtimes: the fuzz target;
# clang-format: the sources' layout checked; util-linux: setpriv for the save test run as
# another user; poppler-utils: the printed PDF
# read back as text; x11-utils, openbox and xdotool: windows checked on a real X server with
# a window manager; desktop-file-utils, appstream, man-db and groff-base: the installed
# desktop entry, metadata and manual page checked; dpkg-dev: the Debian package's
# dependencies; lintian: the package checked; doxygen: the library's reference; r-cran-statcheck:
# the HTML report's statistics recomputed; python3-sphinx, python3-myst-parser
# and libjs-mathjax: the user guide, built offline.
# emscripten, nodejs and chromium: the page, built with Debian's emscripten and tested in
# Debian's Chromium (npm, for the browser test's driver, where Node.js came without it).
QUELLON_TEST_PACKAGES=(libgtest-dev xvfb xauth python3 python3-scipy clang clang-format libclang-rt-14-dev util-linux
  poppler-utils x11-utils openbox xdotool desktop-file-utils appstream man-db groff-base dpkg-dev lintian
  emscripten nodejs chromium doxygen r-cran-statcheck python3-sphinx python3-myst-parser
  libjs-mathjax)

# The Python package (python/): Debian's Python with its headers, pybind11 and meson-python
# to build it, build and pip to make and install the wheel, pytest, pandas and matplotlib for
# its tests, and Dask distributed for the simulation example (patchelf: meson-python asks for it).
QUELLON_PYTHON_PACKAGES=(python3-dev pybind11-dev python3-mesonpy patchelf python3-build python3-pip
  python3-pytest python3-pandas python3-matplotlib python3-distributed)
# The R package (r/quellon/): R with its headers, Rcpp, testthat, and future.apply for the
# simulation example; devscripts: checkbashisms, which the check runs on the configure script.
QUELLON_R_PACKAGES=(r-base-dev r-cran-rcpp r-cran-testthat r-cran-future.apply devscripts)

# npm from Debian where Node.js came without it (Node.js from elsewhere brings its own npm,
# which Debian's npm package would conflict with).
quellon_require_npm() {
  command -v npm >/dev/null 2>&1 || quellon_require_packages npm
}
