#!/bin/sh
# The mini view through the real popup menu: 326 x 74 with the top edge
# kept, back to 326 x 110 at the same place, and a mini view saved in the
# profile is where the next start opens.
. "$(dirname "$0")/lib.sh"
e2e_init

mkplayer mp3play
mkprofile 0 1 "$T/songs" mp3play "%f" "*.MP3;"
touch "$T/songs/a.mp3"
# Items of popup menu 9000 from the top: Open, Minimize, Settings, Mini View.
MINI=4

start_tw "$T/songs/a.mp3"
wait_for 10 'tw_geometry' || fail "no control window"
[ "$WIDTH x $HEIGHT" = "326 x 110" ] || fail "full view is $WIDTH x $HEIGHT"
top=$Y left=$X
shot view-full

popup_item $MINI
wait_for 5 'tw_geometry && [ "$HEIGHT" = 74 ]' || fail "mini view is $WIDTH x $HEIGHT"
[ "$WIDTH $X $Y" = "326 $left $top" ] || fail "mini view at $X,$Y width $WIDTH, not $left,$top"
# The window is resized before the profile is written.
wait_for 5 'grep -qx "MiniView = hex:01000000" "$T/run/Tunewell.INI"' ||
  fail "the switch did not write the profile"
shot view-mini

popup_item $MINI
wait_for 5 'tw_geometry && [ "$HEIGHT" = 110 ]' || fail "full view again is $WIDTH x $HEIGHT"
[ "$WIDTH $X $Y" = "326 $left $top" ] || fail "full view again at $X,$Y width $WIDTH"

popup_item $MINI
wait_for 5 'tw_geometry && [ "$HEIGHT" = 74 ]' || fail "second switch to the mini view"
# Close from the popup menu: its last item.
popup_item 8
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"

start_tw
wait_for 10 'tw_geometry' || fail "no control window after the restart"
[ "$WIDTH x $HEIGHT" = "326 x 74" ] || fail "restart in the mini view is $WIDTH x $HEIGHT"
[ "$X $Y" = "$left $top" ] || fail "restart at $X,$Y, not $left,$top"
shot view-mini-restart
popup_item 8
wait_tw_end
echo "PASS"
