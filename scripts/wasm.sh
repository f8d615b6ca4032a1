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
# Every function the shim exports must be in the export list, or the page finds it missing.
exports=(quellon_run quellon_exit_code quellon_messages quellon_file quellon_file_size
  quellon_figure quellon_subjects quellon_free quellon_table_preview)
shim_exports=$(sed -n 's/^QUELLON_EXPORT .*[ *]\(quellon_[a-z_]*\)(.*/\1/p' web/src/quellon_wasm.cpp | sort)
if [ "$shim_exports" != "$(printf '%s\n' "${exports[@]}" | sort)" ]; then
  echo "The shim's exports differ from the export list of scripts/wasm.sh:" >&2
  diff <(printf '%s\n' "${exports[@]}" | sort) <(echo "$shim_exports") >&2
  exit 1
fi
exported=$(printf '_%s,' "${exports[@]}")
quellon_step "Compiling ${#sources[@]} files with em++"
em++ -std=c++20 -O2 -fexceptions -ffp-contract=off -fno-fast-math -I. -Iengine/include \
  -DQUELLON_LIBRARY_VERSION="\"$version\"" -DQUELLON_VERSION="\"$version\"" "${sources[@]}" -o "$out/quellon.js" \
  -sMODULARIZE -sEXPORT_NAME=QuellonModule -sALLOW_MEMORY_GROWTH -sFILESYSTEM=0 \
  -sENVIRONMENT=web,worker,node \
  -sEXPORTED_FUNCTIONS="${exported}_malloc,_free" \
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
ls -l "$out"/quellon.js "$out"/quellon.wasm
