#!/bin/sh
# A song list given on the command line, or handed to the running copy by a
# second start, queues the songs it lists: they play one after the other,
# and the list itself is never given to a player.
. "$(dirname "$0")/lib.sh"
e2e_init

mkplayer quick
mkplayer waiter "while [ ! -e '$T/go' ]; do sleep 0.05; done"
mkprofile 1 1 "$T/songs" waiter "%f" "*.MP3;"
for n in 1 2 3 4; do touch "$T/songs/$n.mp3"; done
drive() { printf 'C:%s\r\n' "$(echo "$1" | tr / '\\')"; }
{ drive "$T/songs/1.mp3"; drive "$T/songs/2.mp3"; } >"$T/songs/first.twl"
{ drive "$T/songs/3.mp3"; drive "$T/songs/4.mp3"; } >"$T/songs/more.TWL"

start_tw "$T/songs/first.twl"
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
wait_for 10 '[ "$(played_count)" -ge 1 ]' || fail "the list's first song did not start"

# A relative name, handed over while the first song still plays.
run_tw "$T/songs" more.TWL
[ "$RC" = 0 ] || fail "second copy with a song list ended with $RC"
[ "$(tw_windows)" = 1 ] || fail "$(tw_windows) control windows"

touch "$T/go"
wait_for 10 '[ "$(played_count)" -ge 4 ]' || fail "not every listed song was played"
expected=$(for n in 1 2 3 4; do echo "waiter|$T/songs/$n.mp3"; done)
[ "$(played)" = "$expected" ] || fail "played: $(played)"
[ -z "$(find "$T" -name '*.err' -size +0 -exec grep -l 'No Player' {} +)" ] ||
  fail "a No Player warning"

click_button close
wait_tw_end
[ "$RC" = 0 ] || fail "the first copy ended with $RC"
echo "PASS"
