#!/usr/bin/env bash
# A staged installation (DESTDIR), moved elsewhere, runs a batch analysis and draws a figure
# with the build folder out of the way; its desktop entry, metadata and manual page are
# valid.   install_test.sh BUILD_DIR EXAMPLE_DATA MODULE_DIR
set -u
build=$1
data=$2
module_dir=$3  # where the windows module goes, relative to the prefix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    fail=1
  fi
}

DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/quellon >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
# The installed tree can move: the program finds its module from its own place.
mv "$work/stage/opt/quellon" "$work/moved"
tree=$work/moved
for file in bin/quellon "$module_dir/libquellon_desktop.so" \
  share/applications/org.quellon.Quellon.desktop share/metainfo/org.quellon.Quellon.metainfo.xml \
  share/icons/hicolor/scalable/apps/quellon.svg share/icons/hicolor/256x256/apps/quellon.png \
  share/man/man1/quellon.1.gz share/doc/quellon/copyright share/doc/quellon/changelog.gz \
  share/doc/quellon/README.md share/doc/quellon/examples/study.txt \
  share/doc/quellon/examples/psychopy.csv; do
  check "installed: $file" test -e "$tree/$file"
done

mkdir "$work/run"
cd "$work/run"
cp "$data" data.txt
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH "$tree/bin/quellon" "$@" 2>err.txt; }
run data.txt results.txt -plot figure.png -csv table.csv
check "installed batch run: exit 0" [ $? = 0 ]
check "installed batch run: the report" grep -q "Overall results" results.txt
check "installed batch run: a PNG figure" bash -c 'head -c 8 figure.png | od -c | grep -q "P   N   G"'
check "installed version" bash -c "'$tree/bin/quellon' --version | grep -q '^quellon '"
# Without the installed module the figure cannot be drawn: the module above was the tree's own.
mv "$tree/$module_dir" "$work/module-away"
run data.txt results2.txt -plot figure2.png
check "without its module the installed program says so" grep -q "figure module is missing" err.txt
mv "$work/module-away" "$tree/$module_dir"

if command -v desktop-file-validate >/dev/null; then
  check "desktop entry valid" desktop-file-validate "$tree/share/applications/org.quellon.Quellon.desktop"
else
  echo "desktop-file-validate not installed: desktop entry not checked"
fi
if command -v appstreamcli >/dev/null; then
  check "AppStream metadata valid" appstreamcli validate --no-net \
    "$tree/share/metainfo/org.quellon.Quellon.metainfo.xml" >/dev/null
else
  echo "appstreamcli not installed: metadata not checked"
fi
if command -v man >/dev/null; then
  MANWIDTH=80 man -l --warnings "$tree/share/man/man1/quellon.1.gz" >/dev/null 2>man.err
  check "manual page renders" [ $? = 0 ]
  check "manual page renders without warnings" [ ! -s man.err ]
  [ -s man.err ] && cat man.err
fi
exit $fail
