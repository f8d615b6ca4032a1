#!/usr/bin/env bash
# Sets up and builds Quellon with its tests, runs the whole suite, then runs it again in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzes the batch run for
# a minute.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quellon_require_packages "${QUELLON_BUILD_PACKAGES[@]}" "${QUELLON_TEST_PACKAGES[@]}"
cd "$quellon_root"

echo "== Build and test (build/)"
quellon_build build -DQUELLON_TESTS=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== Build and test with sanitizers (build-sanitize/)"
quellon_build build-sanitize -DQUELLON_TESTS=ON -DQUELLON_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"

echo "== Fuzz the batch run (build-fuzz/, clang with libFuzzer, ASan and UBSan)"
CC=clang CXX=clang++ quellon_build build-fuzz -DQUELLON_FUZZ=ON -DQUELLON_TESTS=OFF
bash tests/fuzz/run.sh build-fuzz/quellon_fuzz tests/golden "${QUELLON_FUZZ_SECONDS:-60}"
