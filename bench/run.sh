#!/usr/bin/env bash
# Times the headless batch run: a large study (500 subjects x 3 x 200 trials, 50
# percentiles) and a typical one (32 subjects, 10 percentiles) against a two-line data file
# (process start-up alone), a trial table of a million rows, then the main window on the
# large study. Uses hyperfine when
# present.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
quellon_require_packages "${QUELLON_BUILD_PACKAGES[@]}"
quellon_build build -DQUELLON_TESTS=OFF -- quellon make_study make_table gui_timing
cd "$quellon_root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build/make_study 500 200 1 > "$work/large.txt"
build/make_study 32 60 2 > "$work/typical.txt"
head -2 "$work/typical.txt" > "$work/two-lines.txt"
build/make_study 100 100 3 > "$work/hundred.txt"
# One million rows: 500 subjects x 2000 trials, ten columns.
build/make_table 500 2000 4 > "$work/table.csv"
table_args=(-table participant condition rt -keep correct 1)

export -n DISPLAY WAYLAND_DISPLAY
run() { build/quellon "$1" "$work/out.txt" "${@:2}" 2>/dev/null; }

# The large runs must reach the report, or they measure an early stop.
run "$work/table.csv" "${table_args[@]}"
grep -q "Overall results for 500 subjects" "$work/out.txt" || {
  echo "the trial table did not reach the report" >&2
  exit 1
}
run "$work/large.txt" -pcts 50
grep -q "Overall results for 500 subjects" "$work/out.txt" || {
  echo "the large study did not reach the report" >&2
  exit 1
}

if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 5 --runs 40 --export-json "$work/times.json" \
    -n "500 subjects, 50 percentiles" "build/quellon $work/large.txt $work/out.txt -pcts 50" \
    -n "32 subjects, 10 percentiles" "build/quellon $work/typical.txt $work/out.txt" \
    -n "two-line data file" "build/quellon $work/two-lines.txt $work/out.txt" \
    -n "100 subjects, 20 percentiles" "build/quellon $work/hundred.txt $work/out.txt -pcts 20" \
    -n "the same with 10000 permutations" \
    "build/quellon $work/hundred.txt $work/out.txt -pcts 20 -permutations 10000" \
    -n "trial table, 1 000 000 rows" "build/quellon $work/table.csv $work/out.txt ${table_args[*]}" \
    -n "500 subjects, 50 percentiles, -grice -capacity" \
    "build/quellon $work/large.txt $work/out.txt -pcts 50 -grice -capacity"
  # Medians resist the outliers of a busy machine better than means.
  if command -v python3 >/dev/null; then
    python3 - "$work/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
median = {r["command"]: r["median"] * 1000 for r in results}
for name, ms in median.items():
    print(f"median {ms:7.2f} ms  {name}")
print(f"ratio -grice -capacity / plain, 500 subjects: "
      f"{median['500 subjects, 50 percentiles, -grice -capacity'] / median['500 subjects, 50 percentiles']:.2f}")
print(f"ratio 32 subjects / two-line file: "
      f"{median['32 subjects, 10 percentiles'] / median['two-line data file']:.2f}")
PY
  fi
else
  median() {
    local times=()
    for _ in $(seq 21); do
      local s e
      s=$(date +%s%N); run "$@"; e=$(date +%s%N)
      times+=($(((e - s) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 11p
  }
  echo "median wall time (us): 500 subjects, 50 percentiles: $(median "$work/large.txt" -pcts 50)"
  echo "median wall time (us): 32 subjects, 10 percentiles: $(median "$work/typical.txt")"
  echo "median wall time (us): two-line data file: $(median "$work/two-lines.txt")"
  echo "median wall time (us): 100 subjects, 20 percentiles: $(median "$work/hundred.txt" -pcts 20)"
  echo "median wall time (us): the same with 10000 permutations:" \
    "$(median "$work/hundred.txt" -pcts 20 -permutations 10000)"
  echo "median wall time (us): trial table, 1 000 000 rows: $(median "$work/table.csv" "${table_args[@]}")"
  echo "median wall time (us): 500 subjects, 50 percentiles, -grice -capacity:" \
    "$(median "$work/large.txt" -pcts 50 -grice -capacity)"
fi

echo "main window, large study (offscreen):"
QT_QPA_PLATFORM=offscreen build/gui_timing "$work/large.txt" 50 2>/dev/null
