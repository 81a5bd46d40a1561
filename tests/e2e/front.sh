#!/bin/sh
# A start without a window manager: the control window opens above a window
# that was on the screen before it, and it has the keyboard.
. "$(dirname "$0")/lib.sh"
for tool in xmessage xwininfo; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
e2e_init

# The top-level windows on the screen, the one in front first.
stacking() { xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'; }

# Another program's window where the control window opens (the lower left).
xmessage -geometry 400x300+0+450 "before" 2>"$T/xmessage.err" &
OTHER=$!
wait_for 10 '[ -n "$(xdotool search --onlyvisible --name "^xmessage$" 2>/dev/null)" ]' ||
  fail "the other window did not show"
OTHERWIN=$(hex "$(xdotool search --onlyvisible --name '^xmessage$' | head -n 1)")

mkplayer mp3play
mkprofile 0 1 "$T/songs" mp3play "%f" "*.MP3;"
start_tw
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
TWWIN=$(hex "$(tw_window)")
wait_for 5 '[ "$(hex "$(xdotool getwindowfocus)")" = "$TWWIN" ]' ||
  fail "the keyboard is with $(hex "$(xdotool getwindowfocus)"), not the control window $TWWIN"
order=$(stacking | grep -nx -e "$TWWIN" -e "$OTHERWIN" | cut -d: -f2 | tr '\n' ' ')
[ "$order" = "$TWWIN $OTHERWIN " ] || fail "front to back: $order (control window $TWWIN)"
shot front
kill "$OTHER"
click_button close
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"
echo "PASS"
