#!/usr/bin/env bash
# Copies the library's sources (engine/ and report/, the public headers, the version header
# made from the project's version) into DEST, so that a package builds them on its own.
# Sourced by scripts/r.sh and scripts/python.sh: quellon_copy_library DEST.
quellon_library_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

quellon_copy_library() {
  local dest=$1 root=$quellon_library_root
  rm -rf "$dest/engine" "$dest/report" "$dest/include"
  mkdir -p "$dest/engine" "$dest/report" "$dest/include/quellon"
  cp -r "$root/engine/core" "$root/engine/methods" "$root/engine/readers" "$root/engine/include" \
    "$dest/engine/"
  rm -f "$dest/engine/include/quellon/version.h.in"
  cp "$root"/report/*.cpp "$root"/report/*.h "$dest/report/"
  # The version, from the one place it is written.
  local version major minor
  version=$(sed -n 's/^project(Quellon VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  major=${version%%.*}
  minor=${version#*.}
  sed -e "s/@PROJECT_VERSION_MAJOR@/$major/" -e "s/@PROJECT_VERSION_MINOR@/$minor/" \
    -e "s/@PROJECT_VERSION@/$version/" "$root/engine/include/quellon/version.h.in" \
    >"$dest/include/quellon/version.h"
  QUELLON_VERSION=$version
}
