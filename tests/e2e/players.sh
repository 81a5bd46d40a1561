#!/bin/sh
# A player bound from the setup window: Settings, page "Players", New (the
# file dialog), "wav" and Add, OK; a .wav handed to the running copy then
# plays with the new player, and the profile holds it (screenshot of the
# page with two players with TW_E2E_SHOTS).
. "$(dirname "$0")/lib.sh"
e2e_init

mkplayer mp3play
mkplayer wavplay
mkprofile 1 1 "$T/songs" mp3play "%f" "*.MP3;"
touch "$T/songs/tune.wav"

start_tw
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
open_setup

# Pixels in the setup window (dialog units are 2 pixels either way): the
# tabs of 110 x 30 pixels along the notebook's bottom edge, the page area 6
# pixels inside the page frame, from 6 pixels below the notebook's top
# (390 pixels high, from y 26 up). The Players page (153 units high) keeps
# its controls where its template puts them from the page area's top; a
# control at (x, y) w x h units of the page has its middle at these pixels.
click_at() {
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.05
  xdotool click 1
  sleep 0.2
}
page_top=$((HEIGHT - 26 - 390 + 6))
click_unit() { click_at $((6 + $1 * 2 + $3)) $((page_top + (153 - $2) * 2 - $4)); }
sleep 0.3
click_at $((6 + 110 + 55)) $((HEIGHT - 26 - 15))  # the "Players" tab

click_unit 164 132 41 12  # "New" (164, 132), 41 x 12
dlg_window() { xdotool search --onlyvisible --name '^Select the players EXE file$' 2>/dev/null | head -n 1; }
wait_for 10 '[ -n "$(dlg_window)" ]' || fail "New showed no file dialog"
xdotool windowfocus --sync "$(dlg_window)" 2>/dev/null || true
xdotool type --delay 5 "$T/players/wavplay"
xdotool key Return
wait_for 10 '[ -z "$(dlg_window)" ]' || fail "the file dialog stayed open"
sleep 0.3

click_unit 119 69 32 8  # the extension field (119, 69), 32 x 8
xdotool type --delay 5 "wav"
click_unit 167 66 33 14  # "Add" (167, 66), 33 x 14
sleep 0.3
shot players-page
click_at 40 $((HEIGHT - 12))  # OK
wait_for 10 '[ -z "$(setup_window)" ]' || fail "OK did not close the setup notebook"

ini="$T/run/Tunewell.INI"
dir=$(printf 'C:%s' "$T/players" | tr / '\\')
sed -n '/^\[Prog2\]/,/^\[/p' "$ini" >"$T/prog2"
grep -qx 'Program = wavplay' "$T/prog2" || fail "no Prog2 wavplay: $(cat "$ini")"
grep -qxF "Path = $dir" "$T/prog2" || fail "Prog2's path: $(cat "$T/prog2")"
grep -qxF 'Extentions = *.WAV;' "$T/prog2" || fail "Prog2's extensions: $(cat "$T/prog2")"

# A .wav given to the running copy is queued as a dropped one and plays.
run_tw "$T" "$T/songs/tune.wav"
[ "$RC" = 0 ] || fail "the hand-off ended with $RC"
wait_for 10 '[ "$(played_count)" -ge 1 ]' || fail "the .wav was not played"
[ "$(played)" = "wavplay|$T/songs/tune.wav" ] || fail "played: $(played)"

click_button close
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"
echo "PASS"
