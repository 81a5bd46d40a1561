#!/bin/sh
# View Queue on the real program: the queue view opens as a window of its
# own listing the three queued songs, and a right click on the third row
# with "Play Now!" plays that song.
. "$(dirname "$0")/lib.sh"
e2e_init

mkplayer mp3play "while :; do sleep 0.1; done"
mkprofile 0 1 "$T/songs" mp3play "%f" "*.MP3;"
touch "$T/songs/one.mp3" "$T/songs/two.mp3" "$T/songs/three.mp3"

start_tw "$T/songs/one.mp3"
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
for s in two.mp3 three.mp3; do
  run_tw "$T/songs" "$s"
  [ "$RC" = 0 ] || fail "hand-off of $s ended with $RC"
done

click_button viewqueue
wait_for 10 '[ -n "$(qv_window)" ]' || fail "View Queue opened no window"
qv=$(qv_window)
sleep 0.3
shot queview
[ "$(played_count)" = 0 ] || fail "a player started without Auto Play"

# The rows stand under the column titles, ${QV_ROW:-18} pixels apart.
row=${QV_ROW:-18}
head=${QV_HEAD:-20}
xdotool mousemove --window "$qv" 60 $((head + 2 * row + row / 2))
sleep 0.05
xdotool click 3
wait_for 5 '[ "$(xdotool search --onlyvisible --classname "^tunewell$" 2>/dev/null | wc -l)" -ge 3 ]' ||
  fail "no popup menu over the row"
sleep 0.2
shot queview-menu
xdotool key Down Return

wait_for 10 '[ "$(played_count)" -ge 1 ]' || fail "Play Now! played nothing"
[ "$(played)" = "mp3play|$T/songs/three.mp3" ] || fail "played: $(played)"

click_button stop
click_button close
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"
echo "PASS"
