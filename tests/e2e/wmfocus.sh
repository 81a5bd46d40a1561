#!/bin/sh
# The keyboard stays in the setup notebook on a real desktop (openbox): the
# "MiniView" check box switches the control window behind it at once, and
# the notebook stays the active window, so Space on the check box switches
# back.
. "$(dirname "$0")/lib.sh"
for tool in openbox xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
e2e_init

height() { eval "$(xdotool getwindowgeometry --shell "$1")" && echo "$HEIGHT"; }

start_openbox

mkplayer mp3play
mkprofile 0 1 "$T/songs" mp3play "%f" "*.MP3;"
start_tw
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
TWWIN=$(tw_window)
wait_for 10 'managed "$TWWIN"' || fail "openbox does not list the control window"

open_setup
SETUP=$win
wait_for 10 'managed "$SETUP"' || fail "openbox does not list the setup notebook"
wait_for 5 '[ "$(active)" = "$(hex "$SETUP")" ]' || fail "the notebook is not active: $(active)"
# "MiniView" at (101, 67) in the General page, which starts 6 pixels below
# the window's top (the page keeps its controls from its top; 2 pixels a unit).
xdotool mousemove --window "$SETUP" $((6 + 101 * 2 + 8)) $((6 + (164 - 67) * 2 - 10))
sleep 0.05
xdotool click 1
wait_for 5 '[ "$(height "$TWWIN")" = 74 ]' || fail "MiniView did not switch: $(height "$TWWIN")"
sleep 0.3
[ "$(active)" = "$(hex "$SETUP")" ] ||
  fail "the mini view took the keyboard from the notebook: active $(active), notebook $(hex "$SETUP")"
shot wmfocus-mini
xdotool key space
wait_for 5 '[ "$(height "$TWWIN")" = 110 ]' || fail "Space on MiniView did not switch back"
xdotool key Escape
# The General page keeps Escape; OK closes the notebook.
xdotool mousemove --window "$SETUP" 40 $(($(height "$SETUP") - 12))
sleep 0.05
xdotool click 1
wait_for 10 '[ -z "$(setup_window)" ]' || fail "OK did not close the setup notebook"
click_button close
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"
kill "$E2E_WMPID" 2>/dev/null
echo "PASS"
