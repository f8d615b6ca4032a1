#!/usr/bin/env bash
# "quellon FILE", as a file manager starts it from the desktop entry: the window opens with
# the file loaded (a .csv table opens the import dialog), under the window class the entry
# names; one parameter that is no readable file is still rejected. Runs on a real X server.
set -u
program=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$source_dir/examples/study.txt" "$work/my study.txt"
cp "$source_dir/examples/psychopy.csv" "$work/session.csv"
mkdir "$work/folder"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$source_dir/data/org.quellon.Quellon.desktop")

cat >"$work/check.sh" <<'CHECK'
set -u
program=$1 work=$2 wm_class=$3
fail=0
# Starts the program with one parameter and waits for a window of the expected name.
expect_window() {
  local param=$1 name=$2 id=""
  XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$program" "$param" 2>"$work/stderr" &
  local pid=$!
  for _ in $(seq 1 100); do
    id=$(xwininfo -root -tree | grep -F "\"$name\": (\"" | awk '{print $1}' | head -n1)
    [ -n "$id" ] && break
    sleep 0.2
  done
  if [ -z "$id" ]; then
    echo "FAIL: quellon \"$param\" shows no window \"$name\"; windows:"
    xwininfo -root -tree | grep '"' | head -n 20
    echo "its standard error:"
    cat "$work/stderr"
    fail=1
  elif ! xprop -id "$id" WM_CLASS | grep -q "\"$wm_class\"$"; then
    echo "FAIL: window \"$name\" has $(xprop -id "$id" WM_CLASS), not the class $wm_class"
    fail=1
  else
    echo "ok: quellon \"$param\" shows \"$name\""
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
expect_window "$work/my study.txt" "Quellon: Program to Test the Race Model Inequality - my study.txt"
expect_window "$work/session.csv" "Import trial table"
expect_window "$work/folder" "Quellon"
expect_window "$work/missing.txt" "Quellon"
exit $fail
CHECK

# -noreset: the server must not reset when the last program of one case has ended and the
# next one is connecting.
[ -n "$wm_class" ] || { echo "the desktop entry names no StartupWMClass"; exit 1; }
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  env -u WAYLAND_DISPLAY bash "$work/check.sh" "$program" "$work" "$wm_class"
