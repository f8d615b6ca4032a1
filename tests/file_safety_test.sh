#!/usr/bin/env bash
# Saves of every kind of file either replace the whole file or leave the old one untouched,
# with write failures injected for real: a file-size limit (SIGXFSZ ignored, so writes fail
# with EFBIG), a full tmpfs, a folder that refuses a temporary file.
#   file_safety_test.sh PROGRAM DATAFILE           the cases that need no privileges
#   file_safety_test.sh PROGRAM DATAFILE full-disk the tmpfs case (exit 77, skipped, when no
#                                                  tmpfs can be mounted)
#   file_safety_test.sh PROGRAM DATAFILE private-dev names under /dev in a private mount
#                                                  namespace with its own /dev (exit 77,
#                                                  skipped, when none can be made)
set -u
program=$1
data=$2
mode=${3:-}
work=$(mktemp -d)
mnt=""
cleanup() {
  [ -n "$mnt" ] && umount "$mnt" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
cp "$data" data.txt
fail=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    fail=1
  fi
}
run() {  # run ARGS...: the program without a screen; stdout, stderr and exit code kept
  env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 "$program" "$@" >out.txt 2>err.txt </dev/null
  code=$?
}
no_temporaries() {  # no temporary file left in the folder
  [ -z "$(find "${1:-.}" -maxdepth 1 -name '.quellon-*' -print -quit)" ]
}
old_kept() {  # old_kept FILE: the file still holds its old bytes
  [ "$(cat "$1")" = "old bytes of $1" ]
}
one_line() {  # one_line TEXT: standard error is exactly that line
  [ "$(cat err.txt)" = "$1" ] && [ "$(wc -l <err.txt)" = 1 ] && return 0
  echo "standard error was:"; cat err.txt
  return 1
}

if [ "$mode" = full-disk ]; then
  mnt=$work/small
  mkdir "$mnt"
  if ! mount -t tmpfs -o size=64k tmpfs "$mnt" 2>mount.err; then
    mnt=""
    echo "SKIPPED: cannot mount a tmpfs here ($(head -n 1 mount.err)); run as root to test a full disk"
    exit 77
  fi
  for kind in results csv png svg; do
    rm -f "$mnt"/*
    target=$mnt/saved.$kind
    echo "old bytes of $target" >"$target"
    head -c 200000 /dev/zero >"$mnt/filler" 2>/dev/null  # the disk is full now
    case $kind in
      results) run data.txt "$target" ;;
      csv) run data.txt /dev/null -csv "$target" ;;
      png) run data.txt /dev/null -plot "$target" ;;
      svg) run data.txt /dev/null -plot "$target" ;;
    esac
    check "$kind on a full disk: exit 2" [ "$code" = 2 ]
    check "$kind on a full disk: one message, with the reason" \
      one_line "Unable to create file \"$target\": no space left on the device"
    check "$kind on a full disk: old file kept" old_kept "$target"
    check "$kind on a full disk: no temporary" no_temporaries "$mnt"
  done
  exit $fail
fi

if [ "$mode" = private-dev ]; then
  # Never tried on the machine's own /dev: a fault here would replace its links.
  if ! unshare -m --propagation private true 2>unshare.err; then
    echo "SKIPPED: no private mount namespace here ($(head -n 1 unshare.err)); run as root"
    exit 77
  fi
  unshare -m --propagation private bash -c '
    mount -t tmpfs tmpfs /dev || exit 3
    ln -s /proc/self/fd/1 /dev/stdout
    env -u DISPLAY -u WAYLAND_DISPLAY "$1" data.txt /dev/stdout >&- 2>err-closed.txt <data.txt
    echo $? >code-closed.txt
    [ -L /dev/stdout ] && echo link >kind-closed.txt
    env -u DISPLAY -u WAYLAND_DISPLAY "$1" data.txt /dev/new.txt >out.txt 2>err-new.txt <data.txt
    echo $? >code-new.txt
    [ -e /dev/new.txt ] && echo made >made-new.txt
    exit 0' _ "$program"
  check "the namespace was made" [ $? = 0 ]
  check "a closed /dev/stdout: exit 2" [ "$(cat code-closed.txt)" = 2 ]
  check "a closed /dev/stdout: one message" \
    [ "$(cat err-closed.txt)" = 'Unable to create file "/dev/stdout": the stream is closed' ]
  check "a closed /dev/stdout stays a link" [ "$(cat kind-closed.txt)" = link ]
  check "a new name under /dev: exit 2" [ "$(cat code-new.txt)" = 2 ]
  check "a new name under /dev: nothing made" [ ! -e made-new.txt ]
  exit $fail
fi

# 1. A file-size limit: every kind of file fails to be written and keeps its old bytes.
#    The results go to /dev/null (written in place, no size limit) where another file is tested.
for kind in results csv png svg png-without-extension; do
  case $kind in
    results) target=res.txt; args=(data.txt "$target") ;;
    csv) target=table.csv; args=(data.txt /dev/null -csv "$target") ;;
    png) target=fig.png; args=(data.txt /dev/null -plot "$target") ;;
    svg) target=fig.SVG; args=(data.txt /dev/null -plot "$target") ;;
    png-without-extension) target=figure; args=(data.txt /dev/null -plot "$target") ;;
  esac
  echo "old bytes of $target" >"$target"
  (
    trap '' XFSZ
    ulimit -f 1
    env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 "$program" "${args[@]}" >out.txt 2>err.txt </dev/null
  )
  code=$?
  check "$kind beyond the file-size limit: exit 2" [ "$code" = 2 ]
  check "$kind beyond the file-size limit: one message" one_line \
    "Unable to create file \"$target\": the file would be larger than the file-size limit (ulimit -f) allows"
  check "$kind beyond the file-size limit: old file kept" old_kept "$target"
  check "$kind beyond the file-size limit: no temporary" no_temporaries
done

# 2. Without the limit the same saves replace the files whole, in the type the name asks for.
run data.txt res.txt -csv table.csv -plot figure
check "saves succeed" [ "$code" = 0 ]
check "the report replaced the old results" grep -q "Overall results" res.txt
check "the CSV replaced the old table" grep -q "^subject," table.csv
check "a figure name without extension is PNG under that name" \
  bash -c 'head -c 8 figure | od -An -c | grep -q "P   N   G"'
run data.txt res.txt -plot fig.SVG
check "an upper-case .SVG is SVG" grep -q "<svg" fig.SVG

# 3. The replacement keeps the old file's permissions; a link stays a link to the new bytes.
echo "old" >kept-mode.txt
chmod 640 kept-mode.txt
run data.txt kept-mode.txt
check "permissions kept" [ "$(stat -c %a kept-mode.txt)" = 640 ]
echo "old" >link-target.txt
ln -s link-target.txt link.txt
run data.txt link.txt
check "a symbolic link stays a link" [ -L link.txt ]
check "the link's file holds the report" grep -q "Overall results" link-target.txt

# 4. A folder that refuses a temporary file: the save fails and the writable file keeps its
#    bytes (no writing in place). Root ignores folder permissions, so root runs it as nobody.
mkdir locked
echo "old bytes of locked/res.txt" >locked/res.txt
chmod 666 locked/res.txt
chmod 755 "$work"
locked_program=$program
if [ "$(id -u)" = 0 ]; then
  chmod 755 locked
  chmod 644 data.txt
  # The build folder may be private to root: the other user runs a copy of the program.
  cp "$program" "$work/quellon-copy"
  chmod 755 "$work/quellon-copy"
  locked_program=$work/quellon-copy
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  chmod 555 locked
  as_user=()
fi
"${as_user[@]}" env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 "$locked_program" data.txt \
  locked/res.txt >out.txt 2>err.txt </dev/null
code=$?
chmod 755 locked
check "locked folder: exit 2" [ "$code" = 2 ]
check "locked folder: one message" one_line 'Unable to create file "locked/res.txt": permission denied'
check "locked folder: the file is untouched" old_kept locked/res.txt

# 5. Devices and streams are written in place: /dev/null stays a device, and /dev/stdout
#    redirected to a file fills that file.
run data.txt /dev/null -csv /dev/null
check "/dev/null as the results and CSV file: exit 0" [ "$code" = 0 ]
check "/dev/null is still a character device" [ -c /dev/null ]
env -u DISPLAY -u WAYLAND_DISPLAY "$program" data.txt /dev/stdout >stdout-report.txt 2>err.txt
check "/dev/stdout: the report reaches the redirected file" grep -q "Overall results" stdout-report.txt
mkfifo pipe
timeout 30 cat pipe >from-pipe.txt &
# A FIFO without a reader fails the save at once: try again until the reader has opened it.
for _ in $(seq 100); do
  run data.txt pipe
  [ "$code" = 0 ] && break
  sleep 0.1
done
check "a FIFO with a reader: exit 0" [ "$code" = 0 ]
wait
check "a FIFO is written in place" [ -p pipe ]
check "a FIFO's reader gets the report" grep -q "Overall results" from-pipe.txt

# 6. The data file is never an output, also when named through a link.
ln -s data.txt data-link.txt
cp data.txt data-before.txt
run data-link.txt res2.txt -csv data.txt
check "CSV onto the data file through a link: exit 2" [ "$code" = 2 ]
check "CSV onto the data file through a link: message" \
  one_line 'The CSV file "data.txt" is the data file.'
check "the data file is untouched" cmp -s data.txt data-before.txt
check "nothing written" [ ! -e res2.txt ]

# 7. File names are the bytes given, also when they are not UTF-8.
data_name=$'data-\xff.txt'
results_name=$'results-\xfe.txt'
cp data.txt "$data_name"
run "$data_name" "$results_name"
check "a name that is not UTF-8: exit 0" [ "$code" = 0 ]
check "a name that is not UTF-8: that very file is written" grep -q "Overall results" "$results_name"
run "missing-"$'\xff\x1b'"[31m.txt" res3.txt
check "a missing file's name is shown safely" \
  one_line 'Unable to open file "missing-\xFF\x1B[31m.txt"'

# 8. Regular files are replaced whole wherever they are, also under /dev/shm and /proc.
shm=/dev/shm/quellon-test-$$.txt
if [ -d /dev/shm ] && echo "old bytes of $shm" >"$shm" 2>/dev/null; then
  run data.txt "$shm"
  check "/dev/shm: the report alone, no old bytes" \
    bash -c '[ "$(head -c 9 "$1")" != "old bytes" ] && grep -q "Overall results" "$1"' _ "$shm"
  check "/dev/shm: still a regular file, no temporary" \
    bash -c '[ -f "$1" ] && [ ! -L "$1" ]' _ "$shm"
  check "/dev/shm: no temporary" no_temporaries /dev/shm
  rm -f "$shm"
fi
echo "old bytes" >cwd-report.txt
run data.txt /proc/self/cwd/cwd-report.txt
check "/proc/self/cwd: the report replaces the old bytes" \
  bash -c '! grep -q "old bytes" cwd-report.txt && grep -q "Overall results" cwd-report.txt'
head -n 2 data.txt >two-lines.txt
echo "old bytes" >cwd-failed.txt
run two-lines.txt /proc/self/cwd/cwd-failed.txt
check "/proc/self/cwd after a failed analysis: an empty file" [ ! -s cwd-failed.txt ]

# 9. A link to a file not there yet: the check of outputs sees that file, and a save creates
#    it and keeps the link.
ln -s new.txt dangling.txt
run data.txt new.txt -csv dangling.txt
check "a dangling link to the results file: exit 2" [ "$code" = 2 ]
check "a dangling link to the results file: message" \
  one_line 'The CSV file "dangling.txt" is also the results file.'
check "a dangling link to the results file: nothing written" [ ! -e new.txt ]
rm -f new.txt
run data.txt dangling.txt
check "a save through a dangling link creates its file" grep -q "Overall results" new.txt
check "a save through a dangling link keeps the link" [ -L dangling.txt ]

# 10. A FIFO without a reader fails the save at once.
mkfifo lonely
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "$program" data.txt lonely >out.txt 2>err.txt </dev/null
code=$?
check "a FIFO without a reader: exit 2, not blocked" [ "$code" = 2 ]
check "a FIFO without a reader: one message" one_line 'Unable to create file "lonely": a named pipe without a reader'

# 11. A file-size limit with SIGXFSZ at its default: the save fails with its message, the old
#     file stays, no temporary is left. Another run's temporary is never removed, whatever its
#     process id: a run in another container or on another machine writing to the same
#     network folder has an id this run cannot see (such a save failed when its file in
#     flight was deleted).
echo "old bytes of limited.txt" >limited.txt
(
  trap - XFSZ
  ulimit -f 1
  exec env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 "$program" data.txt limited.txt \
    >out.txt 2>err.txt </dev/null
)
code=$?
check "SIGXFSZ at its default: exit 2" [ "$code" = 2 ]
check "SIGXFSZ at its default: one message" one_line \
  'Unable to create file "limited.txt": the file would be larger than the file-size limit (ulimit -f) allows'
check "SIGXFSZ at its default: old file kept" old_kept limited.txt
check "SIGXFSZ at its default: no temporary" no_temporaries
dead=999999
while kill -0 "$dead" 2>/dev/null; do dead=$((dead - 1)); done
touch ".quellon-$dead-1.tmp" ".quellon-$$-1.tmp"
run data.txt res.txt
check "another run's temporary is kept, its process id unseen" [ -e ".quellon-$dead-1.tmp" ]
check "another run's temporary is kept, its process alive" [ -e ".quellon-$$-1.tmp" ]
check "a save's own temporary is gone" \
  [ "$(find . -maxdepth 1 -name '.quellon-*' | wc -l)" = 2 ]
rm -f ".quellon-$dead-1.tmp" ".quellon-$$-1.tmp"

# 11b. A write-protected results file asks not to be replaced: refused, its bytes kept.
echo "old bytes of protected.txt" >protected.txt
chmod 444 protected.txt
run data.txt protected.txt
check "a write-protected file: exit 2" [ "$code" = 2 ]
check "a write-protected file: one message" one_line \
  'Unable to create file "protected.txt": it is write-protected'
check "a write-protected file: old bytes kept" old_kept protected.txt

# 12. A name in a message is shown safely also when the figure module is missing.
mkdir alone
cp "$program" alone/quellon
env -u DISPLAY -u WAYLAND_DISPLAY alone/quellon data.txt /dev/null -plot $'fig\n.png' \
  >out.txt 2>err.txt </dev/null
code=$?
check "no figure module: exit 2" [ "$code" = 2 ]
check "no figure module: the name escaped, one line" \
  bash -c 'grep -qF "Unable to create file \"fig\\x0A.png\": the figure module is missing" err.txt &&
           [ "$(wc -l <err.txt)" = 1 ]'

exit $fail
