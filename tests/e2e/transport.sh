#!/bin/sh
# Play and Stop clicked on the real window: a queue of three songs, each
# bound to its own script player, plays in order with each player's
# parameters, and Stop ends the player that runs.
. "$(dirname "$0")/lib.sh"
e2e_init

mkplayer mp3play
mkplayer oggplay
# The last one waits, to be stopped.
mkplayer wavplay "while :; do sleep 0.1; done"
mkprofile 0 1 "$T/songs" \
  mp3play "-q %f" "*.MP3;*.MP2;" \
  oggplay "%f --gain 3" "*.OGG;" \
  wavplay "-v %F" "*.WAV;"
touch "$T/songs/one.mp3" "$T/songs/two.ogg" "$T/songs/three song.wav"

start_tw "$T/songs/one.mp3"
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
run_tw "$T/songs" two.ogg
[ "$RC" = 0 ] || fail "hand-off of two.ogg ended with $RC"
run_tw "$T/songs" "three song.wav"
[ "$RC" = 0 ] || fail "hand-off of three song.wav ended with $RC"
shot transport-stopped
[ "$(played_count)" = 0 ] || fail "a player started without Auto Play"

click_button play
wait_for 15 '[ "$(played_count)" -ge 3 ]' || fail "the queue did not reach its third song"
expected="mp3play|-q|$T/songs/one.mp3
oggplay|$T/songs/two.ogg|--gain|3
wavplay|-v|$T/songs/three song.wav"
[ "$(played)" = "$expected" ] || fail "played: $(played)"
pid=$(tail -n 1 "$T/pids")
kill -0 "$pid" 2>/dev/null || fail "the third player is not running"
shot transport-playing

click_button stop
wait_for 10 '! kill -0 "$pid" 2>/dev/null' || fail "Stop left the player running"

click_button close
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"
[ "$(played_count)" = 3 ] || fail "a player started after Stop: $(played)"
echo "PASS"
