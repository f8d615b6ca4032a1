#!/usr/bin/env bash
# Builds the Python package quellon (python/) as a wheel with Debian's meson-python and
# pybind11, runs its tests with pytest, and installs it: into DIR when given (pip --target),
# otherwise for the user. Usage: bash scripts/python.sh [DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
source "$(dirname "${BASH_SOURCE[0]}")/package_sources.sh"
quellon_require_packages "${QUELLON_PYTHON_PACKAGES[@]}"
# Debian's Python, whose packages these are (not another python3 earlier on the PATH).
python=/usr/bin/python3
cd "$quellon_root/python"
quellon_step "Copying the library's sources into python/lib/"
quellon_copy_library lib
echo "$QUELLON_VERSION" >lib/version.txt
quellon_step "Building the wheel (python/dist/)"
rm -rf dist
"$python" -m build --wheel --no-isolation --outdir dist . >build.log 2>&1 || {
  cat build.log >&2
  exit 1
}
wheel=$(ls dist/quellon-*.whl)
target=${1:-$quellon_root/build/python}
quellon_step "Installing $wheel into $target"
# Only an earlier quellon of the folder is replaced; nothing else there is touched.
mkdir -p "$target"
rm -rf "$target/quellon" "$target"/quellon-*.dist-info
"$python" -m pip install --quiet --no-deps --no-index --target "$target" "$wheel"
quellon_step "Running the package's tests (pytest)"
cd "$quellon_root"
PYTHONPATH="$target" QUELLON_SOURCE_DIR="$quellon_root" "$python" -m pytest -q -p no:cacheprovider \
  python/tests
