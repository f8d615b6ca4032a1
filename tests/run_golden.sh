#!/usr/bin/env bash
# Runs one end-to-end case against the built program.
# A case folder holds:
#   args            the parameters, one per line (run inside a scratch copy of the folder)
#   env             optional: VAR=value lines set for the run (such as LC_ALL)
#   data.txt        the data file, and any other input files
#   before.txt      optional: copied to results.txt before the run
#   expected.txt    the results file expected afterwards; absent: no results file may exist
#   expected-files/ optional: further files the run must write (a CSV table), by name
#   expected.stderr the standard error expected (may be empty)
#   expected.stdout optional: the standard output expected
#   exit_code       the expected exit code
#   absent          optional: names of files the run must not leave behind, one per line
set -u
program=$1
case_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$case_dir"/. "$scratch"/
cd "$scratch"
rm -rf expected.txt expected.stderr expected.stdout exit_code expected-files
[ -f before.txt ] && cp before.txt results.txt

mapfile -t params < "$case_dir/args"
env_vars=()
[ -f "$case_dir/env" ] && mapfile -t env_vars < "$case_dir/env"

# No screen: the batch run must never need one.
env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 "${env_vars[@]}" \
  "$program" "${params[@]}" >stdout.txt 2>stderr.txt </dev/null
code=$?

fail=0
expected_code=$(cat "$case_dir/exit_code")
if [ "$code" != "$expected_code" ]; then
  echo "exit code $code, expected $expected_code"; fail=1
fi
if ! cmp -s stderr.txt "$case_dir/expected.stderr"; then
  echo "standard error differs:"; diff "$case_dir/expected.stderr" stderr.txt | head -20; fail=1
fi
if [ -f "$case_dir/expected.stdout" ] && ! cmp -s stdout.txt "$case_dir/expected.stdout"; then
  echo "standard output differs:"; diff "$case_dir/expected.stdout" stdout.txt | head -20; fail=1
fi
if [ -f "$case_dir/expected.txt" ]; then
  if ! cmp -s results.txt "$case_dir/expected.txt"; then
    echo "results file differs:"; diff "$case_dir/expected.txt" results.txt | head -40; fail=1
  fi
elif [ -e results.txt ]; then
  echo "a results file was written where none was expected"; fail=1
fi
if [ -d "$case_dir/expected-files" ]; then
  for expected in "$case_dir"/expected-files/*; do
    name=$(basename "$expected")
    if ! cmp -s "$name" "$expected"; then
      echo "$name differs:"; diff "$expected" "$name" | head -20; fail=1
    fi
  done
fi
if [ -f "$case_dir/absent" ]; then
  while IFS= read -r name; do
    if [ -e "./$name" ]; then echo "$name was written where nothing may be"; fail=1; fi
  done < "$case_dir/absent"
fi
exit $fail
