#!/usr/bin/env bash
# Builds the page into web/dist/ (or OUT_DIR): the library compiled to WebAssembly
# (scripts/wasm.sh) and the page's own files. Serve the folder with any static file server,
# for example
#   python3 -m http.server -d web/dist
#   scripts/web.sh [OUT_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$quellon_root"
out=${1:-web/dist}
bash scripts/wasm.sh "$out"
cp web/index.html web/style.css web/app.js web/figure.js web/worker.js "$out/"
cp examples/study.txt examples/psychopy.csv "$out/"
quellon_step "The page is in $out/ ($(du -sk "$out" | cut -f1) KB)"
