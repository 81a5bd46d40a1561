#!/bin/sh
# Settings opens the setup notebook "Tunewell Setup" on its General page; a
# click on "Loop Queue" and OK write the option to the profile. The other two
# pages are turned to on the way (screenshots of all three with
# TW_E2E_SHOTS).
. "$(dirname "$0")/lib.sh"
e2e_init

mkplayer mp3play
mkprofile 0 1 "$T/songs" mp3play "%f" "*.MP3;"
grep -qx 'QueueLooping = hex:00000000' "$T/run/Tunewell.INI" || fail "the profile loops already"

start_tw
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
open_setup
[ "$WIDTH x $HEIGHT" = "478 x 416" ] || fail "the setup window is $WIDTH x $HEIGHT"

# Pixels in the setup window (dialog units are 2 pixels either way): the
# notebook from y 26 up, its tabs of 110 x 30 pixels along its bottom edge
# 6 pixels in, the page area 6 pixels inside the page frame above them. The
# General page (164 units high) keeps its controls where its template puts
# them from the page area's top.
click_at() {
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.05
  xdotool click 1
  sleep 0.2
}
tab_y=$((HEIGHT - 26 - 15))
page_x=6
page_top=$((HEIGHT - 26 - 390 + 6))  # y of the page area's top edge, from the window's
sleep 0.3
shot setup-general

click_at $((6 + 110 + 55)) "$tab_y"
shot setup-players
click_at $((6 + 2 * 110 + 55)) "$tab_y"
shot setup-about
click_at $((6 + 55)) "$tab_y"

# "Loop Queue" at (103, 27) in the page, 77 x 10: its box is at the left.
click_at $((page_x + 103 * 2 + 8)) $((page_top + (164 - 27) * 2 - 10))
shot setup-loop
# OK at (0, 0), 40 x 12.
click_at 40 $((HEIGHT - 12))
wait_for 10 '[ -z "$(setup_window)" ]' || fail "OK did not close the setup notebook"
wait_for 5 'grep -qx "QueueLooping = hex:01000000" "$T/run/Tunewell.INI"' ||
  fail "QueueLooping is $(grep QueueLooping "$T/run/Tunewell.INI")"

click_button close
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"
echo "PASS"
