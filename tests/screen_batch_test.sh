#!/usr/bin/env bash
# A batch run with a screen (a real X server, Xvfb) goes through the main window and must
# write the same results file, byte for byte, as the headless run of the same command line.
set -u
program=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$data" "$work/headless.txt" -pcts 8 -soas 0 20 \
  2>"$work/headless.err"
headless_code=$?

# A message box would wait for an operator; the time limit turns that into a failure.
timeout 60 xvfb-run -a -s "-screen 0 1280x800x24" \
  env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$data" "$work/screen.txt" -pcts 8 -soas 0 20 \
  2>"$work/screen.err"
screen_code=$?

fail=0
[ "$headless_code" = 0 ] || { echo "headless exit code $headless_code"; fail=1; }
[ "$screen_code" = 0 ] || { echo "exit code with a screen $screen_code"; cat "$work/screen.err"; fail=1; }
grep -q "Overall results" "$work/headless.txt" || { echo "no report from the headless run"; fail=1; }
cmp "$work/headless.txt" "$work/screen.txt" || { echo "the results files differ"; fail=1; }
exit $fail
