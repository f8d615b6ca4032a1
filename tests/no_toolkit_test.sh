#!/usr/bin/env bash
# A batch run without a screen loads no Qt library at all in the C locale, as scripts and
# clusters run it; in another locale only Qt Core (for the regional separators); a figure
# loads the drawing module. The dynamic loader's own log (LD_DEBUG) names every library.
#   no_toolkit_test.sh PROGRAM STUDY
set -u
program=$1
study=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
# Runs the program and lists the Qt libraries it loaded.
qt_loaded() {
  rm -f "$work"/ld.*
  env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$@" \
    >/dev/null 2>&1
  cat "$work"/ld.* 2>/dev/null | grep -o 'file=libQt6[A-Za-z]*' | sort -u | tr '\n' ' '
}
expect() {
  local what=$1 expected=$2
  shift 2
  local got
  got=$(qt_loaded "$@")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $what: loaded \"$got\", expected \"$expected\""
    fail=1
  else
    echo "ok: $what: \"$got\""
  fi
}
expect "C locale" "" env LC_ALL=C.UTF-8 "$program" "$study" "$work/r.txt" -pcts 20
expect "no locale set" "" env -u LC_ALL -u LC_NUMERIC -u LANG "$program" "$study" "$work/r.txt"
expect "a German locale" "file=libQt6Core " env LC_ALL=de_DE.UTF-8 "$program" "$study" "$work/r.txt"
grep -q "Overall results" "$work/r.txt" || { echo "FAIL: no report"; fail=1; }
# A figure needs the toolkit's drawing; that is the one reason to load more.
got=$(qt_loaded env LC_ALL=C.UTF-8 "$program" "$study" "$work/r.txt" -plot "$work/f.png")
case "$got" in
  *libQt6Gui*) echo "ok: a figure loads the drawing module" ;;
  *) echo "FAIL: a figure loaded \"$got\""; fail=1 ;;
esac
exit $fail
