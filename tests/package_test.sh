#!/usr/bin/env bash
# The Debian package of the build folder (cpack -G DEB) passes lintian: no error and no
# warning but the placeholder maintainer address (QUELLON_PACKAGE_MAINTAINER unset), and it
# holds what Debian expects: a gzipped manual page, the copyright file and changelog, the
# examples, and no ldconfig call for the private module.   package_test.sh BUILD_DIR
set -u
build=$1
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }
command -v dpkg-deb >/dev/null || { echo "SKIP: dpkg-deb is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/quellon_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { echo "no package written"; cat "$work/cpack.log"; exit 1; }

lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
# Tags of errors and warnings; only the placeholder maintainer's may stay.
grep -E '^[EW]: ' "$work/lintian.txt" | awk '{print $3}' | sort -u >"$work/tags.txt"
unexpected=$(grep -v -x -e bogus-mail-host -e bogus-mail-host-in-debian-changelog "$work/tags.txt")
if [ -n "$unexpected" ]; then
  echo "lintian reports:"
  grep -E '^[EW]: ' "$work/lintian.txt"
  fail=1
fi

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files.txt"
for file in ./usr/share/man/man1/quellon.1.gz ./usr/share/doc/quellon/copyright \
  ./usr/share/doc/quellon/changelog.gz ./usr/share/doc/quellon/examples/study.txt \
  ./usr/bin/quellon; do
  grep -q -x -F "$file" "$work/files.txt" || { echo "missing in the package: $file"; fail=1; }
done
dpkg-deb -e "$deb" "$work/control"
if [ -e "$work/control/postinst" ] && grep -q ldconfig "$work/control/postinst"; then
  echo "postinst calls ldconfig"
  fail=1
fi
[ $fail = 0 ] && echo "ok: lintian: $(tr '\n' ' ' <"$work/tags.txt")"
exit $fail
