#!/usr/bin/env bash
# Builds the library with Debian's emscripten into OUT_DIR (default build-wasm)/quellon.{js,wasm}:
# the engine, the report and the batch run (its option scan and import, without files or
# toolkit) behind the shim web/src/quellon_wasm.cpp, configured by CMake from the program's own
# source lists (the target quellon_wasm). As root, installs emscripten first.
#   scripts/wasm.sh [OUT_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quellon_require_packages emscripten nodejs cmake make dpkg-dev
cd "$quellon_root"
out=${1:-build-wasm}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# CMake's build folder of the module, beside the program's (never inside the page's folder).
build=$quellon_root/build-wasm-cmake
# The workbook reader's libraries, zlib (with its minizip) and expat, compiled for the page
# from Debian's own source packages: apt fetches them from Debian 12's archive and checks
# them against its signed indexes (in a folder of their own; the system's apt lists stay
# as they are).
sources=$build/debian-sources
if [ ! -f "$sources/fetched" ]; then
  quellon_step "Fetching Debian's source packages of zlib and expat"
  rm -rf "$sources"
  mkdir -p "$sources/lists/partial" "$sources/cache/archives/partial" "$sources/src"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$sources/sources.list"
  apt_options=(-o Dir::Etc::SourceList="$sources/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$sources/lists" -o Dir::Cache="$sources/cache"
    -o APT::Sandbox::User="$(id -un)")
  apt-get -qq "${apt_options[@]}" update
  (cd "$sources/src" && apt-get -qq "${apt_options[@]}" source zlib expat >/dev/null)
  touch "$sources/fetched"
fi
zlib_source=$(find "$sources/src" -maxdepth 1 -type d -name 'zlib-*' | head -1)
expat_source=$(find "$sources/src" -maxdepth 1 -type d -name 'expat-*' | head -1)/expat
# Debian's emcc finds its JavaScript modules through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
quellon_step "Configuring build-wasm-cmake/ with emcmake"
emcmake cmake -S "$quellon_root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUELLON_WASM=ON \
  -DQUELLON_GUI=OFF -DQUELLON_TESTS=OFF -DQUELLON_WORKBOOKS=ON \
  -DQUELLON_ZLIB_SOURCE="$zlib_source" -DQUELLON_EXPAT_SOURCE="$expat_source" >/dev/null
quellon_step "Compiling the page's module with em++"
cmake --build "$build" -j "$(nproc)" --target quellon_wasm
cp "$build/quellon.js" "$build/quellon.wasm" "$out/"
ls -l "$out"/quellon.js "$out"/quellon.wasm
