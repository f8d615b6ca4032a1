#!/usr/bin/env bash
# Builds the library with Debian's emscripten into OUT_DIR (default build-wasm)/quellon.{js,wasm}:
# the engine, the report and the batch run (its option scan and import, without files or
# toolkit) behind the shim web/src/quellon_wasm.cpp, configured by CMake from the program's own
# source lists (the target quellon_wasm). As root, installs emscripten first.
#   scripts/wasm.sh [OUT_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quellon_require_packages emscripten nodejs cmake make
cd "$quellon_root"
out=${1:-build-wasm}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# CMake's build folder of the module, beside the program's (never inside the page's folder).
build=$quellon_root/build-wasm-cmake
# Debian's emcc finds its JavaScript modules through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
quellon_step "Configuring build-wasm-cmake/ with emcmake"
emcmake cmake -S "$quellon_root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUELLON_WASM=ON \
  -DQUELLON_GUI=OFF -DQUELLON_TESTS=OFF >/dev/null
quellon_step "Compiling the page's module with em++"
cmake --build "$build" -j "$(nproc)" --target quellon_wasm
cp "$build/quellon.js" "$build/quellon.wasm" "$out/"
ls -l "$out"/quellon.js "$out"/quellon.wasm
