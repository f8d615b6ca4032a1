#!/usr/bin/env bash
# Sets up and builds Quellon, then analyses the bundled example study in a batch run and
# prints the results report.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quellon_require_packages "${QUELLON_BUILD_PACKAGES[@]}"
quellon_build build -DQUELLON_TESTS=OFF -- quellon
cd "$quellon_root"
quellon_step "Analysing examples/study.txt: build/quellon examples/study.txt build/study-results.txt"
env -u DISPLAY -u WAYLAND_DISPLAY build/quellon examples/study.txt build/study-results.txt
cat build/study-results.txt
