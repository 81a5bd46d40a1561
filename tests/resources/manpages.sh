#!/bin/sh
# The manual pages render without a warning from man or groff, name the
# program they describe and carry the program's version.
set -u
fail() {
  echo "FAIL (manpages): $*" >&2
  exit 1
}
command -v man >/dev/null 2>&1 || { echo "SKIP: man is not installed"; exit 77; }
cd "$TW_SOURCE_DIR/resources/man" || exit 1
for page in *.1; do
  name=${page%.1}
  out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man failed on $page: $out"
  [ -z "$out" ] || fail "man warns on $page: $out"
  MANWIDTH=80 man -l "$page" 2>/dev/null | sed -n '/^NAME/{n;p;q}' | grep -q "^ *$name  *- " ||
    fail "$page does not name $name"
  grep -q "^\.TH .* \"Tunewell $TW_VERSION\"" "$page" || fail "$page is not for Tunewell $TW_VERSION"
done
exit 0
