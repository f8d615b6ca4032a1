#!/usr/bin/env bash
# Builds the library with Debian's emscripten into OUT_DIR (default build-wasm)/quellon.{js,wasm}:
# the engine, the report and the batch run (its option scan and import, without files or
# toolkit) behind the shim web/src/quellon_wasm.cpp. As root, installs emscripten first.
#   scripts/wasm.sh [OUT_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quellon_require_packages emscripten nodejs
cd "$quellon_root"
out=${1:-build-wasm}
mkdir -p "$out"
version=$(sed -n 's/^project(Quellon VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
sources=(engine/*.cpp report/*.cpp web/src/quellon_wasm.cpp
  app/batch_run.cpp app/command_line.cpp app/data_lines.cpp app/figure_options.cpp
  app/headless_host.cpp app/headless_run.cpp app/output_files.cpp app/text_buffer.cpp
  app/text_file.cpp)
# Debian's emcc finds its JavaScript modules through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
quellon_step "Compiling ${#sources[@]} files with em++"
em++ -std=c++20 -O2 -fexceptions -ffp-contract=off -fno-fast-math -I. -Iengine/include \
  -DQUELLON_LIBRARY_VERSION="\"$version\"" -DQUELLON_VERSION="\"$version\"" "${sources[@]}" -o "$out/quellon.js" \
  -sMODULARIZE -sEXPORT_NAME=QuellonModule -sALLOW_MEMORY_GROWTH -sFILESYSTEM=0 \
  -sENVIRONMENT=web,worker,node \
  -sEXPORTED_FUNCTIONS=_quellon_run,_quellon_exit_code,_quellon_messages,_quellon_file,_quellon_file_size,_quellon_figure,_quellon_subjects,_quellon_free,_quellon_table_preview,_malloc,_free \
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
ls -l "$out"/quellon.js "$out"/quellon.wasm
