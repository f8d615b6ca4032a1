#!/usr/bin/env bash
# Yes to "Would you like more explanation?" must bring the explanation window to the front of
# the main window, also while later question boxes of the same analysis come and go, and it
# has the focus when the analysis ends. Stacking and focus are the window manager's, so this
# runs on a real X server with a real window manager (openbox), driven by xdotool.
set -u
program=$1
data=$2
for tool in openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data" "$work/data.txt"

cat >"$work/check.sh" <<'CHECK'
set -u
program=$1 work=$2
openbox >/dev/null 2>&1 &
for _ in $(seq 1 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$program" "$work/data.txt" 2>"$work/stderr" &
main=$(timeout 20 xdotool search --sync --onlyvisible --name ' - data\.txt$' | head -n1)
[ -n "$main" ] || { echo "FAIL: no main window"; cat "$work/stderr"; exit 1; }
xdotool windowactivate --sync "$main"
xdotool key F5
active_name() { xdotool getactivewindow getwindowname 2>/dev/null; }
# Waits until the active window is no longer the one named $1 (at most 10 s).
wait_change() { for _ in $(seq 1 100); do [ "$(active_name)" != "$1" ] && return; sleep 0.1; done; }
wait_change "$(xdotool getwindowname "$main")"
answer=Return  # Yes to the first question, No to the later ones
questions=0
while [ "$(active_name)" = Quellon ] && [ $questions -lt 20 ]; do
  box=$(xdotool getactivewindow)
  xdotool key "$answer"
  answer=n
  questions=$((questions + 1))
  for _ in $(seq 1 100); do [ "$(xdotool getactivewindow)" != "$box" ] && break; sleep 0.1; done
  sleep 0.3
done
sleep 0.5
fail=0
[ $questions -ge 2 ] || { echo "FAIL: expected several questions, saw $questions"; fail=1; }
if [ "$(active_name)" != "Percentiles Error" ]; then
  echo "FAIL: the focus is on \"$(active_name)\", not on the explanation"
  fail=1
fi
explanation=$(xdotool search --onlyvisible --name '^Percentiles Error$' | head -n1)
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
position() { local i=0; for w in $stacking; do [ $((w)) = $(($1)) ] && echo $i; i=$((i + 1)); done; }
if [ -z "$explanation" ]; then
  echo "FAIL: the explanation window is not shown"
  fail=1
elif [ "$(position "$explanation")" -lt "$(position "$main")" ]; then
  echo "FAIL: the explanation window is behind the main window"
  fail=1
fi
[ $fail = 0 ] && echo "ok: after $questions questions the explanation is in front with the focus"
kill %2 2>/dev/null
exit $fail
CHECK

timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  env -u WAYLAND_DISPLAY bash "$work/check.sh" "$program" "$work"
