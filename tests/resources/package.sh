#!/bin/sh
# The Debian package as `cpack -G DEB` builds it from this build directory:
# the program, the first-run tool, the desktop entry, the song-list type, the
# icons, the manual pages, the copyright file and the changelog under /usr, no
# cache files, the library dependencies found by the shared-library scan and
# the players as recommendations.
set -u
fail() {
  echo "FAIL (package): $*" >&2
  exit 1
}
command -v dpkg-deb >/dev/null 2>&1 || { echo "SKIP: dpkg-deb is not installed"; exit 77; }
T=$(mktemp -d "${TMPDIR:-/tmp}/tw-package.XXXXXX") || exit 1
trap 'rm -rf "$T"' EXIT
cd "$TW_BINARY_DIR" || exit 1
# Under a umask that lets the group write (user private groups), as many
# desktops have it: the package's modes must not depend on it.
(umask 002 && cpack -G DEB -B "$T") >"$T/cpack.log" 2>&1 || { cat "$T/cpack.log" >&2; fail "cpack failed"; }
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
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
field Description | head -n 1 | grep -q . || fail "no Description"

# Exactly these files: nothing from the build or the tests, no cache of the
# desktop's tools (their triggers write those on the target machine).
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$T/files"
{
  echo ./usr/bin/tunewell
  echo ./usr/bin/tunewell-firstrun
  echo ./usr/share/applications/tunewell.desktop
  echo ./usr/share/doc/tunewell/changelog.gz
  echo ./usr/share/doc/tunewell/copyright
  echo ./usr/share/man/man1/tunewell-firstrun.1.gz
  echo ./usr/share/man/man1/tunewell.1.gz
  for s in 16 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${s}x$s/apps/tunewell.png"; done
  echo ./usr/share/mime/packages/tunewell.xml
} | sort >"$T/want"
diff "$T/want" "$T/files" >"$T/diff" || fail "files differ from the expected list: $(cat "$T/diff")"

# Owned by root, and no file writable but by its owner.
dpkg-deb -c "$deb" | awk '$2 != "root/root" || $1 ~ /^.....w|^........w/ { print }' >"$T/modes"
[ -s "$T/modes" ] && fail "wrong owner or mode: $(cat "$T/modes")"

# The programs are stripped (the compilers' notes too) and start from /usr/bin.
dpkg-deb -x "$deb" "$T/root"
for p in tunewell tunewell-firstrun; do
  [ -x "$T/root/usr/bin/$p" ] || fail "$p is not executable"
  if command -v readelf >/dev/null 2>&1; then
    readelf -S "$T/root/usr/bin/$p" | grep -q '\.debug_info' && fail "$p is not stripped"
    readelf -S "$T/root/usr/bin/$p" | grep -q '\.comment' && fail "$p keeps its .comment section"
  fi
done

# The checksums of the control archive cover every file.
dpkg-deb -e "$deb" "$T/control"
(cd "$T/root" && md5sum --quiet -c "$T/control/md5sums") >"$T/md5" 2>&1 || fail "md5sums: $(cat "$T/md5")"
[ "$(wc -l <"$T/control/md5sums")" -eq "$(wc -l <"$T/files")" ] || fail "md5sums does not list every file"

# The documents: a machine-readable copyright file that grants no licence,
# and a changelog whose latest entry is this version. Compressed files hold
# no name or time stamp (gzip -n), so that the same build gives the same
# bytes: the header's flags and time are zero.
doc="$T/root/usr/share/doc/tunewell"
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
grep -qx 'Copyright: [0-9][0-9, -]* The Tunewell developers' "$doc/copyright" || fail "copyright names no holder"
grep -q '^License: ' "$doc/copyright" || fail "copyright has no License field"
grep -qi 'no licence has been granted' "$doc/copyright" || fail "copyright does not say that no licence is granted"
gzip -t "$doc/changelog.gz" || fail "changelog.gz is no gzip file"
zcat "$doc/changelog.gz" | head -n 1 | grep -q "^tunewell ($(field Version)) " ||
  fail "changelog is not for $(field Version): $(zcat "$doc/changelog.gz" | head -n 1)"
zcat "$doc/changelog.gz" | grep -q "^ -- $(field Maintainer)  " || fail "changelog is not signed by the maintainer"
for gz in "$doc/changelog.gz" "$T/root"/usr/share/man/man1/*.gz; do
  [ "$(od -A n -t x1 -j 3 -N 5 "$gz" | tr -d ' ')" = 0000000000 ] || fail "$gz holds a name or time stamp"
done

# `man tunewell` finds the page, and the pages render without a warning.
if command -v man >/dev/null 2>&1; then
  for p in tunewell tunewell-firstrun; do
    [ "$(MANPATH="$T/root/usr/share/man" man -w "$p" 2>&1)" = "$T/root/usr/share/man/man1/$p.1.gz" ] ||
      fail "man does not find the page of $p"
  done
  for page in "$T/root"/usr/share/man/man1/*.1.gz; do
    out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$T/page") || fail "man failed on $page: $out"
    [ -z "$out" ] || fail "man warns on $page: $out"
    grep -q '^NAME' "$T/page" || fail "$page has no NAME section"
  done
fi
grep -qx 'Exec=tunewell %f' "$T/root/usr/share/applications/tunewell.desktop" ||
  fail "the menu entry does not start the installed program"
exit 0
