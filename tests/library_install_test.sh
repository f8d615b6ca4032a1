#!/usr/bin/env bash
# The installed library: find_package(Quellon) and Quellon::quellon build the example
# simulation program of examples/library against the installed tree alone (the build folder
# moved out of sight of the compiler), and it runs.   library_install_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" --component Development >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
# The tree can move: the package file finds itself.
mv "$work/prefix" "$work/moved"
cmake -S "$source_dir/examples/library" -B "$work/example" -DCMAKE_PREFIX_PATH="$work/moved" \
  -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/example" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
"$work/example/simulate" >"$work/out.txt" 2>&1 || { cat "$work/out.txt"; exit 1; }
fail=0
grep -q "Overall results for 12 subjects" "$work/out.txt" || { echo "no report"; fail=1; }
grep -q "^coactivation: [0-9]* of 50 data sets" "$work/out.txt" || { echo "no summary"; fail=1; }
grep -q "^Quellon library " "$work/out.txt" || { echo "no version"; fail=1; }
# pkg-config's view of the same tree.
if command -v pkg-config >/dev/null; then
  PKG_CONFIG_PATH="$work/moved/lib/pkgconfig" pkg-config --libs quellon | grep -q -- "-lquellon_engine" ||
    { echo "pkg-config does not know the library"; fail=1; }
fi
[ $fail = 0 ] && tail -n 3 "$work/out.txt"
exit $fail
