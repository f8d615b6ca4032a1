#!/usr/bin/env bash
# Sets up and builds Quellon with its tests (reusing what the example command built), runs
# the whole suite, then builds, checks and tests the Python and R packages and builds the user
# guide, then the library's and the batch run's tests in a build without the windows (no Qt at
# all), then the suite again in a build with AddressSanitizer and UndefinedBehaviorSanitizer,
# then fuzzes the batch run for a minute.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quellon_require_packages "${QUELLON_BUILD_PACKAGES[@]}" "${QUELLON_TEST_PACKAGES[@]}"
quellon_require_npm
cd "$quellon_root"
quellon_step "Installing the browser test's driver (npm ci in web/, pinned by its lockfile)"
# CI must reach the npm registry; elsewhere (a machine without it) the browser test is skipped
# and says so.
if ! npm ci --prefix web --no-audit --no-fund --loglevel=error; then
  if [ "${CI:-}" = true ]; then
    echo "npm ci failed: the browser test cannot run" >&2
    exit 1
  fi
  echo "== The npm registry could not be reached: the browser test (web_page) is skipped" >&2
fi

quellon_build build -DQUELLON_TESTS=ON
quellon_step "Running the test suite (build/)"
ctest --test-dir build --output-on-failure -j "$(nproc)"

# The R and Python packages: built from the library's sources, checked, installed into build/
# and tested (every shared case through each), with the simulation examples on two workers.
bash scripts/python.sh "$quellon_root/build/python"
bash scripts/r.sh "$quellon_root/build/r"
# The user guide, warnings as errors, its internal links checked (autodoc reads the Python
# package just installed into build/python).
bash scripts/docs.sh "$quellon_root/build/docs"

# The library, the batch run and their tests without the windows, as if Qt were not installed.
quellon_build build-nogui -DQUELLON_TESTS=ON -DQUELLON_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
quellon_step "Running the test suite without the windows (build-nogui/)"
ctest --test-dir build-nogui --output-on-failure -j "$(nproc)"

quellon_build build-sanitize -DQUELLON_TESTS=ON -DQUELLON_SANITIZE=ON
quellon_step "Running the test suite under ASan and UBSan (build-sanitize/)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"

CC=clang CXX=clang++ quellon_build build-fuzz -DQUELLON_FUZZ=ON -DQUELLON_TESTS=OFF
quellon_step "Fuzzing the batch run (clang with libFuzzer, ASan and UBSan)"
bash tests/fuzz/run.sh build-fuzz/quellon_fuzz tests/golden "${QUELLON_FUZZ_SECONDS:-60}"
