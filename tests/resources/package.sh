#!/bin/sh
# The Debian package as `cpack -G DEB` builds it from this build directory:
# the program, the first-run tool, the desktop entry, the song-list type and
# the icons under /usr, no cache files, the library dependencies found by the
# shared-library scan and the players as recommendations.
set -u
fail() {
  echo "FAIL (package): $*" >&2
  exit 1
}
command -v dpkg-deb >/dev/null 2>&1 || { echo "SKIP: dpkg-deb is not installed"; exit 77; }
T=$(mktemp -d "${TMPDIR:-/tmp}/tw-package.XXXXXX") || exit 1
trap 'rm -rf "$T"' EXIT
cd "$TW_BINARY_DIR" || exit 1
cpack -G DEB -B "$T" >"$T/cpack.log" 2>&1 || { cat "$T/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$T"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package written"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tunewell ] || fail "Package: $(field Package)"
[ "$(field Version)" = 0.91 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  field Depends | tr ',' '\n' | grep -q "^ *$lib " || fail "Depends has no $lib: $(field Depends)"
done
[ "$(field Recommends)" = "mpg123, sox" ] || fail "Recommends: $(field Recommends)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Description | head -n 1 | grep -q . || fail "no Description"

# Exactly these files: nothing from the build or the tests, no cache of the
# desktop's tools (their triggers write those on the target machine).
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$T/files"
{
  echo ./usr/bin/tunewell
  echo ./usr/bin/tunewell-firstrun
  echo ./usr/share/applications/tunewell.desktop
  for s in 16 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${s}x$s/apps/tunewell.png"; done
  echo ./usr/share/mime/packages/tunewell.xml
} | sort >"$T/want"
diff "$T/want" "$T/files" >"$T/diff" || fail "files differ from the expected list: $(cat "$T/diff")"

# The programs are stripped and start from /usr/bin.
dpkg-deb -x "$deb" "$T/root"
for p in tunewell tunewell-firstrun; do
  [ -x "$T/root/usr/bin/$p" ] || fail "$p is not executable"
  if command -v readelf >/dev/null 2>&1; then
    readelf -S "$T/root/usr/bin/$p" | grep -q '\.debug_info' && fail "$p is not stripped"
  fi
done
grep -qx 'Exec=tunewell %f' "$T/root/usr/share/applications/tunewell.desktop" ||
  fail "the menu entry does not start the installed program"
exit 0
