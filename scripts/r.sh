#!/usr/bin/env bash
# Builds the R package quellon (r/quellon/) as a standalone source package (the library's
# sources copied into src/), checks it with R CMD check --as-cran (offline) and installs it:
# into LIBDIR when given, otherwise into build/r/. Usage: bash scripts/r.sh [LIBDIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
source "$(dirname "${BASH_SOURCE[0]}")/package_sources.sh"
quellon_require_packages "${QUELLON_R_PACKAGES[@]}" nlohmann-json3-dev
# A UTF-8 session whatever the caller's locale (a fresh machine may have none): the package's
# files are UTF-8, and in another session the check looks for en_US.UTF-8, which a minimal
# Debian lacks.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
package=$quellon_root/r/quellon
quellon_step "Copying the library's sources into r/quellon/src/"
quellon_copy_library "$package/src"
# JSON tables: nlohmann's single header goes with the sources.
rm -rf "$package/src/nlohmann"
cp -r /usr/include/nlohmann "$package/src/nlohmann"
# Without its pragmas that silence compiler warnings (a CRAN check refuses them); they change
# no code.
find "$package/src/nlohmann" -name '*.hpp' -exec sed -i -e 's/^\([[:space:]]*\)#[[:space:]]*pragma \(GCC\|clang\) diagnostic.*$/\1/' -e 's/_Pragma("[^"]*diagnostic[^"]*")//g' {} +
objects=$(cd "$package/src" && ls engine/*/*.cpp report/*.cpp | sed 's/\.cpp$/.o/' | tr '\n' ' ')
# The object list; ./configure adds the flag that keeps the compiler from fusing
# floating-point operations (results must not depend on it) where the compiler takes it.
cat >"$package/src/Makevars.in" <<MAKEVARS
CXX_STD = CXX20
PKG_CPPFLAGS = -I. -Iengine -Iengine/include -Iinclude
PKG_CXXFLAGS = @QUELLON_FP_FLAGS@
OBJECTS = quellon_r.o RcppExports.o $objects
MAKEVARS
rm -rf "$package/tests/testthat/shared_cases"
cp -r "$quellon_root/tests/shared_cases" "$package/tests/testthat/shared_cases"
# The comparisons' golden cases, which the package's comparisons must give too.
rm -rf "$package/tests/testthat/golden"
mkdir -p "$package/tests/testthat/golden"
cp -r "$quellon_root/tests/golden/compare-groups" "$quellon_root/tests/golden/compare-contrast" \
  "$quellon_root/tests/golden/html-report-table" "$quellon_root/tests/golden/html-report-contrast" \
  "$package/tests/testthat/golden/"
sed -i "s/^Version: .*/Version: $QUELLON_VERSION/" "$package/DESCRIPTION"
quellon_step "Generating the Rcpp glue"
Rscript -e 'Rcpp::compileAttributes(commandArgs(TRUE)[1])' "$package" >/dev/null

work=$quellon_root/build/r-check
rm -rf "$work"
mkdir -p "$work"
cd "$work"
quellon_step "Building the source package"
R CMD build --no-build-vignettes "$package" >build.log 2>&1 || { cat build.log >&2; exit 1; }
tarball=$(ls quellon_*.tar.gz)
quellon_step "R CMD check --as-cran $tarball (offline)"
# Offline: no CRAN incoming checks, no remote time check.
export _R_CHECK_CRAN_INCOMING_REMOTE_=false _R_CHECK_CRAN_INCOMING_=false
export _R_CHECK_FUTURE_FILE_TIMESTAMPS_=false _R_CHECK_SYSTEM_CLOCK_=false
export MAKEFLAGS="-j$(nproc)"
# The tests that start R sessions of their own (an interrupt) run here too.
export NOT_CRAN=true
if ! R CMD check --as-cran --no-manual "$tarball" >check.log 2>&1; then
  cat check.log >&2
  for f in quellon.Rcheck/00install.out quellon.Rcheck/tests/testthat.Rout.fail; do
    [ -f "$f" ] && tail -40 "$f" >&2
  done
  exit 1
fi
if grep -E "^\* .*(WARNING|ERROR)$" check.log; then
  cat check.log >&2
  exit 1
fi
grep -E "NOTE$" check.log || true
libdir=${1:-$quellon_root/build/r}
mkdir -p "$libdir"
quellon_step "Installing into $libdir"
R CMD INSTALL --no-test-load -l "$libdir" "$tarball" >install.log 2>&1 || { cat install.log >&2; exit 1; }
quellon_step "Running the future.apply example on two workers against a serial run"
R_LIBS="$libdir${R_LIBS:+:$R_LIBS}" Rscript -e '
  source(file.path(commandArgs(TRUE)[1], "examples", "simulation", "power.R"))
  serial <- power_study(200, serial = TRUE)
  future::plan(future::multisession, workers = 2)
  parallel <- power_study(200)
  future::plan(future::sequential)
  stopifnot(identical(serial, parallel), serial$tmax[1] < serial$marks[1], serial$tmax[2] > 0.9)
  cat("The two workers gave the serial run'"'"'s rates.\n")' "$quellon_root"
