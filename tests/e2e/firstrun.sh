#!/bin/sh
# Started as from the desktop menu, with no profile anywhere and players on
# the search path: the first start binds them in the user's profile
# (~/.config/tunewell/Tunewell.INI) and plays. A start from another
# directory uses the same profile; a Tunewell.INI in the current directory
# is used in its place; a first start without players binds nothing and
# says nothing, and the next start with players binds them.
. "$(dirname "$0")/lib.sh"
e2e_init
unset XDG_CONFIG_HOME # the default: ~/.config
CONFIG="$HOME/.config/tunewell"
USER_INI="$CONFIG/Tunewell.INI"
mkplayer mpg123
mkplayer play
touch "$T/songs/a.mp3" "$T/songs/b.wav"
mkdir -p "$T/desk" "$T/other" "$T/none" "$T/p2"
players_drive="C:$(echo "$T/players" | tr / '\\\\')"

# Closes the program and waits for its end.
close_tw() {
  click_button close
  wait_tw_end
  [ "$RC" = 0 ] || fail "the program ended with $RC"
}

# 1. First start: the players on the search path are bound and play.
E2E_PATH="$T/players:$PATH"
E2E_DIR="$T/desk" start_tw "$T/songs/a.mp3"
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
wait_for 10 '[ "$(played_count)" -ge 1 ]' || fail "a.mp3 was not played"
[ "$(played)" = "mpg123|-q|$T/songs/a.mp3" ] || fail "played: $(played)"
close_tw
[ -f "$USER_INI" ] || fail "no profile in $CONFIG"
[ ! -e "$T/desk/Tunewell.INI" ] || fail "a profile in the start directory"
[ "$(stat -c %a "$CONFIG")" = 700 ] || fail "$CONFIG has mode $(stat -c %a "$CONFIG")"
grep -qxF "Path = $players_drive" "$USER_INI" || fail "players not bound: $(cat "$USER_INI")"
grep -qx 'Program = play' "$USER_INI" || fail "play not bound: $(cat "$USER_INI")"

# 2. From another directory, without the players on the search path: the
# same profile, left as it is.
grep -v '^WinPos' "$USER_INI" >"$T/user.before"
E2E_PATH="$PATH"
: >"$T/played"
E2E_DIR="$T/other" start_tw "$T/songs/b.wav"
wait_for 10 '[ "$(played_count)" -ge 1 ]' || fail "b.wav was not played"
[ "$(played)" = "play|-q|$T/songs/b.wav" ] || fail "played: $(played)"
close_tw
grep -v '^WinPos' "$USER_INI" | cmp -s - "$T/user.before" || fail "the profile changed: $(cat "$USER_INI")"
[ ! -e "$T/other/Tunewell.INI" ] || fail "a profile in the other directory"

# 3. Portable use: an (empty) Tunewell.INI in the current directory is the
# profile; the user's profile is not touched.
cp "$USER_INI" "$T/user.copy"
printf '#!/bin/sh\nexit 0\n' >"$T/p2/mpg123"
chmod 755 "$T/p2/mpg123"
: >"$T/other/Tunewell.INI"
E2E_PATH="$T/p2:$PATH"
E2E_DIR="$T/other" start_tw
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window (portable)"
close_tw
cmp -s "$USER_INI" "$T/user.copy" || fail "portable use changed the user's profile"
grep -qxF "Path = C:$(echo "$T/p2" | tr / '\\\\')" "$T/other/Tunewell.INI" ||
  fail "portable profile: $(cat "$T/other/Tunewell.INI")"

# 4. A new user without players: no message, no players bound; the next
# start with players binds them.
export HOME="$T/home2"
mkdir -p "$HOME"
E2E_PATH="$T/none" # the real players are not found
E2E_DIR="$T/none" start_tw
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window (no players)"
sleep 0.5
[ -z "$(xdotool search --name '^Tunewell: ' 2>/dev/null)" ] || fail "a message box at the first start"
close_tw
! grep -q '^\[Prog' "$HOME/.config/tunewell/Tunewell.INI" 2>/dev/null || fail "players bound without players"
E2E_PATH="$T/players:$PATH"
E2E_DIR="$T/none" start_tw
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window (players installed)"
close_tw
grep -qxF "Path = $players_drive" "$HOME/.config/tunewell/Tunewell.INI" ||
  fail "the start after installing the players bound nothing: $(cat "$HOME/.config/tunewell/Tunewell.INI")"
exit 0
