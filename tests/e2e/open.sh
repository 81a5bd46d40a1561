#!/bin/sh
# The Open button shows the song dialog; a name typed into it is queued (and
# played under Auto Play), and its directory becomes the remembered one.
. "$(dirname "$0")/lib.sh"
e2e_init

mkplayer mp3play
mkplayer oggplay
mkprofile 1 1 "$T/songs" mp3play "%f" "*.MP3;*.MP2;" oggplay "%f" "*.OGG;"
mkdir "$T/other"
touch "$T/songs/a.mp3" "$T/songs/b.ogg" "$T/songs/c.txt" "$T/songs/d.mp2" "$T/other/pick.ogg"

start_tw
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
shot open-idle
click_button open
dlg_window() { xdotool search --onlyvisible --name '^Select a song$' 2>/dev/null | head -n 1; }
wait_for 10 '[ -n "$(dlg_window)" ]' || fail "Open showed no song dialog"
dlg=$(dlg_window)
xdotool windowfocus --sync "$dlg" 2>/dev/null || true
shot open-dialog

xdotool type --delay 5 "$T/other/pick.ogg"
xdotool key Return
wait_for 10 '[ "$(played_count)" -ge 1 ]' || fail "the chosen song was not played"
[ "$(played)" = "oggplay|$T/other/pick.ogg" ] || fail "played: $(played)"
wait_for 10 '[ -z "$(dlg_window)" ]' || fail "the dialog stayed open"

# The dialog's directory is written to the profile at once.
drive=$(printf 'C:%s\\' "$T/other" | tr / '\\')
wait_for 5 'grep -qxF "DefaultPath = $drive" "$T/run/Tunewell.INI"' ||
  fail "DefaultPath is not $drive: $(grep DefaultPath "$T/run/Tunewell.INI")"

click_button close
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"
echo "PASS"
