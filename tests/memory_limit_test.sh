#!/usr/bin/env bash
# Runs under a memory limit (ulimit -v), as on a cluster node: a folder whose files together
# need more memory than there is is refused before any file is read, naming the largest; a
# file too large for the memory ends with a message that says so, never a library's text.
# The files are sparse, so they take no disk.
#   memory_limit_test.sh PROGRAM
set -u
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    echo "standard error was:"; cat err.txt
    fail=1
  fi
}
limited() {  # limited KB ARGS...: the program under a limit of KB of virtual memory
  local kb=$1
  shift
  ( ulimit -v "$kb"
    exec env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 "$program" "$@" >out.txt 2>err.txt </dev/null )
  code=$?
}

# Six files of 900 MB and a small one, 3 GB of memory: refused at once.
mkdir data
for i in 1 2 3 4 5 6; do truncate -s 900M "data/p$i.csv"; done
truncate -s 10M data/small.csv
start=$(date +%s)
limited 3000000 data r.txt -table s c rt
check "a folder too large: exit 2" [ "$code" = 2 ]
check "a folder too large: named, before anything is read" \
  grep -q '^The 7 files of "data" hold 5410 MB, and reading them takes about twice that: more than the [0-9]* MB of memory available. Without the [0-9] largest ("data/p1.csv", 900 MB; ' err.txt
check "a folder too large: at once" [ $(( $(date +%s) - start )) -lt 5 ]
check "a folder too large: no results file" [ ! -e r.txt ]

# One file of 600 MB under a limit of 400 MB: the memory message, not std::bad_alloc.
truncate -s 600M one.csv
limited 400000 one.csv r.txt -table s c rt
check "out of memory: exit 2" [ "$code" = 2 ]
check "out of memory: the program's message" [ "$(cat err.txt)" = \
  'There is not enough memory to read and analyse "one.csv": a run needs at most twice its data'"'"'s size plus 50 MB. Close other programs or give the run more memory (ulimit -v, a job'"'"'s memory request).' ]

exit $fail
