#!/bin/sh
# One running copy: a second copy with a file hands it over and ends with 0,
# a copy without a file ends with 1, and the first copy plays both songs.
# Eight copies started one after another, as a file manager opening eight
# files starts them, leave one copy that plays the eight songs in that
# order; a copy killed with SIGKILL leaves the next start a first copy.
. "$(dirname "$0")/lib.sh"
e2e_init

# The player holds its song until $T/go exists, so that the first song still
# plays while the second copy hands its file over.
mkplayer waiter "while [ ! -e '$T/go' ]; do sleep 0.05; done"
mkprofile 1 1 "$T/songs" waiter "%f" "*.MP3;"
for n in a b 1 2 3 4 5 6 7 8 c; do touch "$T/songs/$n.mp3"; done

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

# A file manager opening several files starts one copy per file, one right
# after the other, and waits for none of them. The first one started stays.
: >"$T/played"
(
  cd "$T/run" || exit 1
  for n in 1 2 3 4 5 6 7 8; do
    "$TW_PROGRAM" "$T/songs/$n.mp3" 2>>"$T/c$n.err" &
    echo $! >"$T/c$n.pid"
  done
  for n in 8 7 6 5 4 3 2 1; do
    wait "$(cat "$T/c$n.pid")"
    echo $? >"$T/c$n.rc.new" && mv "$T/c$n.rc.new" "$T/c$n.rc"
  done
) 2>/dev/null &
wait_for 20 '[ "$(played_count)" -ge 8 ]' || fail "$(played_count) songs played"
expected=$(for n in 1 2 3 4 5 6 7 8; do echo "waiter|$T/songs/$n.mp3"; done)
[ "$(played)" = "$expected" ] || fail "played in another order: $(played)"
ended() { ls "$T"/c?.rc 2>/dev/null | wc -l; }
wait_for 10 '[ "$(ended)" -ge 7 ]' || fail "$(ended) of eight copies ended"
[ "$(cat "$T"/c?.rc | sort -u)" = 0 ] || fail "exit codes: $(cat "$T"/c?.rc)"
[ "$(tw_windows)" = 1 ] || fail "$(tw_windows) control windows"

# The copy that runs is killed; the next start is a first copy again.
[ ! -f "$T/c1.rc" ] || fail "the first copy started is not the one that stayed"
kill -9 "$(cat "$T/c1.pid")"
wait_tw_end c1
wait_for 10 '[ -z "$(tw_window)" ]' || fail "the killed copy's window stayed"
: >"$T/played"
start_tw "$T/songs/c.mp3"
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window after the kill"
wait_for 10 '[ "$(played_count)" -ge 1 ]' || fail "c.mp3 was not played"
[ "$(played)" = "waiter|$T/songs/c.mp3" ] || fail "played: $(played)"
click_button close
wait_tw_end
[ "$RC" = 0 ] || fail "the new first copy ended with $RC"
echo "PASS"
