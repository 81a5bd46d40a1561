#!/bin/sh
# Minimize on a real desktop (openbox): the popup menu's Minimize leaves the
# control window iconic, the desktop brings it back at the size of the view
# it showed (full and mini view), and "Start Minimized" starts it iconic.
. "$(dirname "$0")/lib.sh"
for tool in openbox xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
e2e_init

# The ICCCM state the window manager keeps for the window: Normal or Iconic.
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: *//p'; }
size() { eval "$(xdotool getwindowgeometry --shell "$1")" && echo "${WIDTH}x${HEIGHT}"; }

start_openbox

mkplayer mp3play
mkprofile 0 1 "$T/songs" mp3play "%f" "*.MP3;"
# Items of popup menu 9000 from the top: Open, Minimize, Settings, Mini View.
MINIMIZE=2 MINI=4

start_tw
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
TWWIN=$(tw_window)
wait_for 10 'managed "$TWWIN"' || fail "openbox does not list the control window"

popup_item $MINIMIZE
wait_for 5 '[ "$(wm_state "$TWWIN")" = Iconic ]' ||
  fail "Minimize left the window $(wm_state "$TWWIN")"
shot minimize-iconic
xdotool windowactivate "$TWWIN" 2>/dev/null
wait_for 5 '[ "$(wm_state "$TWWIN")" = Normal ]' || fail "the desktop did not restore the window"
wait_for 5 '[ "$(size "$TWWIN")" = 326x110 ]' || fail "restored at $(size "$TWWIN")"

popup_item $MINI
wait_for 5 '[ "$(size "$TWWIN")" = 326x74 ]' || fail "mini view is $(size "$TWWIN")"
popup_item $MINIMIZE
wait_for 5 '[ "$(wm_state "$TWWIN")" = Iconic ]' ||
  fail "Minimize in the mini view left the window $(wm_state "$TWWIN")"
xdotool windowactivate "$TWWIN" 2>/dev/null
wait_for 5 '[ "$(wm_state "$TWWIN")" = Normal ]' || fail "the desktop did not restore the mini view"
wait_for 5 '[ "$(size "$TWWIN")" = 326x74 ]' || fail "the mini view came back at $(size "$TWWIN")"
shot minimize-restored-mini
popup_item 8
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"

# "Start Minimized" in the profile.
sed -i 's/^Minimized = .*/Minimized = hex:01000000/' "$T/run/Tunewell.INI"
grep -qx 'Minimized = hex:01000000' "$T/run/Tunewell.INI" || fail "no Minimized key in the profile"
start_tw
wait_for 10 '[ -n "$(xdotool search --name "^Tunewell V0\.91ß$" 2>/dev/null)" ]' ||
  fail "no control window after the restart"
TWWIN=$(xdotool search --name '^Tunewell V0\.91ß$' | head -n 1)
wait_for 10 'managed "$TWWIN"' || fail "openbox does not list the control window after the restart"
sleep 0.5
[ "$(wm_state "$TWWIN")" = Iconic ] || fail "started minimized, the window is $(wm_state "$TWWIN")"
xdotool windowactivate "$TWWIN" 2>/dev/null
wait_for 5 '[ "$(wm_state "$TWWIN")" = Normal ]' || fail "the desktop did not restore the window"
wait_for 5 '[ "$(size "$TWWIN")" = 326x74 ]' || fail "started minimized, restored at $(size "$TWWIN")"
popup_item 8
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"
kill "$E2E_WMPID" 2>/dev/null
echo "PASS"
