#!/bin/sh
# One running copy: a second copy with a file hands it over and ends with 0,
# a copy without a file ends with 1, and the first copy plays both songs.
. "$(dirname "$0")/lib.sh"
e2e_init

# The player holds its song until $T/go exists, so that the first song still
# plays while the second copy hands its file over.
mkplayer waiter "while [ ! -e '$T/go' ]; do sleep 0.05; done"
mkprofile 1 1 "$T/songs" waiter "%f" "*.MP3;"
touch "$T/songs/a.mp3" "$T/songs/b.mp3"

start_tw "$T/songs/a.mp3"
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
wait_for 10 '[ "$(played_count)" -ge 1 ]' || fail "a.mp3 did not start under Auto Play"

# A relative name is handed over as a full path.
run_tw "$T/songs" b.mp3
[ "$RC" = 0 ] || fail "second copy with a file ended with $RC"
run_tw "$T/run"
[ "$RC" = 1 ] || fail "second copy without a file ended with $RC"
[ "$(tw_windows)" = 1 ] || fail "$(tw_windows) control windows"
[ ! -f "$T/tw.rc" ] || fail "the first copy ended"
shot handoff-full

touch "$T/go"
wait_for 10 '[ "$(played_count)" -ge 2 ]' || fail "b.mp3 was not played"
expected="waiter|$T/songs/a.mp3
waiter|$T/songs/b.mp3"
[ "$(played)" = "$expected" ] || fail "played: $(played)"

click_button close
wait_tw_end
[ "$RC" = 0 ] || fail "the first copy ended with $RC"
grep -q '^WinPos' "$T/run/Tunewell.INI" || fail "closing wrote no WinPos"
echo "PASS"
