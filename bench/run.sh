#!/usr/bin/env bash
# Measures the batch run as ratios, side by side in one run (interleaved rounds, medians):
# against floor programs that only read and parse the same file, against what a user would
# write instead (numpy/scipy, pandas), and its start-up against a static hello world that
# writes its output the same durable way; then peak memory against the input's size, and the
# main window on a large study.
#   (a) 500 subjects x 3 x 200 RTs, 50 percentiles   (b) 32 subjects, 10 percentiles
#   (c) a two-line data file (start-up)               (d) 500 x 3 x 30000 RTs
#   (e) a trial table of 1 000 000 rows, ten columns
# the calibrated test of examples/study.txt; a 20-subject study through the Python and R
# packages against one batch process per data set, and simulated studies on one and two threads;
# the group tests' error rates and power by simulation (SIZE_STUDIES studies per line); the
# planner's default grid against one run of its pilot, and against an independent simulation
# (PLAN_STUDIES studies per design).
# ROUNDS (default 5) sets the rounds; QUICK=1 skips (d), which takes a while in numpy.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
quellon_require_packages "${QUELLON_BUILD_PACKAGES[@]}" hyperfine time python3-numpy \
  python3-scipy python3-pandas
quellon_build build -DQUELLON_TESTS=OFF -- quellon make_study make_table gui_timing \
  floor_numbers floor_table hello_durable simulate_vertical simulate_single_area simulate_size \
  single_few_trials
quellon_require_packages util-linux  # taskset
cd "$quellon_root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=/usr/bin/python3  # Debian's, with numpy, scipy and pandas

build/make_study 500 200 1 >"$work/a.txt"
build/make_study 32 60 2 >"$work/b.txt"
head -2 "$work/b.txt" >"$work/c.txt"
[ "${QUICK:-0}" = 1 ] || build/make_study 500 30000 5 >"$work/d.txt"
build/make_table 500 2000 4 >"$work/e.csv"
table_args="-table participant condition rt -keep correct 1"

export -n DISPLAY WAYLAND_DISPLAY
# The large runs must reach the report, or they measure an early stop.
for run in "a.txt -pcts 50" "e.csv $table_args"; do
  build/quellon "$work/${run%% *}" "$work/out.txt" ${run#* } 2>/dev/null
  grep -q "Overall results for 500 subjects" "$work/out.txt" || { echo "$run: no report" >&2; exit 1; }
done

"$python" - "$work" "${QUICK:-0}" <<'PY'
import json, sys
work, quick = sys.argv[1], sys.argv[2] == "1"
q, py = "build/quellon", "/usr/bin/python3 bench/reference_numpy.py"
table = "-table participant condition rt -keep correct 1"
commands = {
    "a quellon": f"{q} {work}/a.txt {work}/out.txt -pcts 50",
    "a numpy": f"{py} {work}/a.txt 50",
    "b quellon": f"{q} {work}/b.txt {work}/out.txt",
    "c quellon": f"{q} {work}/c.txt {work}/out.txt",
    "c hello": f"build/hello_durable {work}/out.txt",
    "e quellon": f"{q} {work}/e.csv {work}/out.txt {table}",
    "e floor": f"build/floor_table {work}/e.csv 8",
    "e floor huge": f"build/floor_table {work}/e.csv 8 huge",
    "e pandas": f"{py} --table {work}/e.csv 10",
    "a permutation test": f"{q} {work}/a.txt {work}/out.txt -pcts 50 -permutations 10000",
    "a vertical test": f"{q} {work}/a.txt {work}/out.txt -pcts 50 -vertical",
    # The calibrated test of the example study (20 subjects, 10000 resampled studies): on
    # the machine's cores (up to 8), and held to one.
    "calibrated": f"{q} examples/study.txt {work}/out.txt -calibrated",
    "calibrated one core": f"taskset -c 0 {q} examples/study.txt {work}/out.txt -calibrated",
    # The planner's default grid (16 designs x 1000 studies, for the power and again for the
    # size) with the permutation test of 1000 sign vectors, against one analysis of the pilot.
    "plan": f"{q} examples/pilot.txt {work}/out.txt -plan 10,20,30,40 20,40,60,100 -permutations 1000",
    "plan pilot": f"{q} examples/pilot.txt {work}/out.txt -permutations 1000",
}
if not quick:
    commands.update({
        "d quellon": f"{q} {work}/d.txt {work}/out.txt -pcts 50",
        "d floor": f"build/floor_numbers {work}/d.txt",
        "d floor huge": f"build/floor_numbers {work}/d.txt huge",
        "d numpy": f"{py} {work}/d.txt 50",
    })
json.dump(commands, open(f"{work}/commands.json", "w"))
PY
"$python" bench/ratios.py "$work" "${ROUNDS:-5}"

# Peak memory against the input: at most 1.2 times the file plus 20 MB.
memory() {
  local file=$1
  shift
  local kb
  kb=$( { /usr/bin/time -f "%M" build/quellon "$file" "$work/out.txt" "$@" 2>&1 >/dev/null; } | tail -n 1)
  local size=$(( $(stat -c %s "$file") / 1024 ))
  local bound=$(( size * 12 / 10 + 20 * 1024 ))
  echo "peak memory $(basename "$file"): $((kb / 1024)) MB for a $((size / 1024)) MB file" \
    "(target <= $((bound / 1024)) MB) $([ "$kb" -le "$bound" ] && echo met || echo MISSED)"
}
[ "${QUICK:-0}" = 1 ] || memory "$work/d.txt" -pcts 50
# shellcheck disable=SC2086
memory "$work/e.csv" $table_args

# The same trials (a fifth of them) as a JSON file and as a workbook: peak memory against the
# promise, at most twice the file plus 50 MB.
promise() {
  local file=$1
  shift
  local kb
  kb=$( { /usr/bin/time -f "%M" build/quellon "$file" "$work/out.txt" "$@" 2>&1 >/dev/null; } | tail -n 1)
  grep -q "Overall results for 500 subjects" "$work/out.txt" || { echo "$file: no report" >&2; exit 1; }
  local size=$(( $(stat -c %s "$file") / 1024 ))
  local bound=$(( size * 2 + 50 * 1024 ))
  echo "peak memory $(basename "$file"): $((kb / 1024)) MB for a $((size / 1024)) MB file" \
    "(promise <= $((bound / 1024)) MB) $([ "$kb" -le "$bound" ] && echo kept || echo BROKEN)"
}
build/make_table 500 400 6 >"$work/f.csv"
"$python" bench/table_formats.py "$work/f.csv" "$work/f.json" "$work/f.xlsx"
for f in f.csv f.json f.xlsx; do
  # shellcheck disable=SC2086
  promise "$work/$f" $table_args
done

echo "the vertical test's error rates and power (500 simulated studies):"
build/simulate_vertical 500

echo "the single-participant test's and the violation area's error rates and power:"
build/simulate_single_area 1000 "$(nproc)"

echo "the single-participant test's error rates with 2 to 30 trials per condition, at the bound:"
build/single_few_trials 2000 "$(nproc)" || true

# The README's table of every test's error rate and power comes from 2000 studies per line
# (SIZE_STUDIES=2000, about 75 minutes); the default is a quicker look.
echo "every group test's error rate at its least favourable null and its power:"
build/simulate_size "${SIZE_STUDIES:-400}" "$(nproc)"

echo "the planner against an independent simulation of its rules, each study a batch run:"
"$python" bench/plan_check.py build/quellon examples/pilot.txt "${PLAN_STUDIES:-400}"

echo "main window, large study (offscreen):"
QT_QPA_PLATFORM=offscreen build/gui_timing "$work/a.txt" 50 2>/dev/null

echo "the Python and R packages against one batch process per data set:"
bash scripts/python.sh "$work/python" >"$work/python.log" 2>&1 || { cat "$work/python.log" >&2; exit 1; }
PYTHONPATH="$work/python" "$python" bench/package_rate.py build/quellon "$work"
bash scripts/r.sh "$work/r" >"$work/r.log" 2>&1 || { cat "$work/r.log" >&2; exit 1; }
R_LIBS="$work/r" Rscript bench/package_rate.R "$work"
