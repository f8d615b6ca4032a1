#!/usr/bin/env bash
# Runs the batch-run fuzz target for a bounded time, seeded from the golden cases, then the
# table readers' target (beside FUZZER, when built) for a third of that time, seeded with
# hostile workbooks and JSON files.
#   run.sh FUZZER GOLDEN_DIR [SECONDS]
# Exit 0 when the fuzzer found nothing; otherwise the fuzzer's exit code, with the crashing
# input kept in the work folder that is named.
set -u
fuzzer=$(realpath "$1")
golden=$(realpath "$2")
seconds=${3:-60}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
corpus=$work/corpus
mkdir -p "$corpus"
# A seed per golden case: its options (from the third parameter on), an empty line, its data
# file or trial table (the first parameter: data.txt, trials.csv, trials.tsv, data.csv ...).
for case in "$golden"/*/; do
  [ -f "$case/args" ] || continue
  data=$case/$(head -n 1 "$case/args")
  [ -f "$data" ] || continue
  name=$(basename "$case")
  { tail -n +3 "$case/args"; echo; cat "$data"; } | head -c 16384 >"$corpus/$name"
done
# And the inputs of faults found before (settings the library must refuse).
cp "$here"/seeds/* "$corpus"/
echo "Fuzzing the batch run for $seconds s from $(ls "$corpus" | wc -l) seeds"
cd "$work"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=16384 \
  -dict="$here/options.dict" -print_final_stats=1 "$corpus" >fuzz.log 2>&1
code=$?
grep -E "^#[0-9]+.*DONE|^Done|stat::number_of_executed_units|stat::average_exec_per_sec" fuzz.log
if [ $code -ne 0 ]; then
  tail -n 60 fuzz.log
  echo "The fuzzer found a failure (exit $code); inputs kept in $work"
  exit $code
fi
tables=$(dirname "$fuzzer")/quellon_table_fuzz
if [ -x "$tables" ]; then
  python3 "$here/make_table_seeds.py" "$work/tables"
  echo "Fuzzing the table readers for $((seconds / 3)) s from $(ls "$work/tables" | wc -l) seeds"
  "$tables" -max_total_time="$((seconds / 3))" -timeout=10 -rss_limit_mb=1024 -max_len=65536 \
    -print_final_stats=1 "$work/tables" >tables.log 2>&1
  code=$?
  grep -E "^Done|stat::number_of_executed_units|stat::average_exec_per_sec" tables.log
  if [ $code -ne 0 ]; then
    tail -n 60 tables.log
    echo "The table fuzzer found a failure (exit $code); inputs kept in $work"
    exit $code
  fi
fi
rm -rf "$work"
echo "Fuzzing found nothing."
