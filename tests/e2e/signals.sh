#!/bin/sh
# SIGTERM, SIGINT and SIGHUP close the program as its Close button does:
# the window position is saved, and its channel socket and its named block
# are gone, so the next start is a first copy without anything left over.
# A display that goes away (a logout ends the X server) closes it the same
# way.
. "$(dirname "$0")/lib.sh"
e2e_init

mkplayer mp3play
mkprofile 0 1 "$T/songs" mp3play "%f" "*.MP3;"
# A shell starts background jobs with SIGINT ignored, and an ignored signal
# stays ignored; a terminal's own job would have it.
REAL_PROGRAM=$TW_PROGRAM
TW_PROGRAM="$T/tunewell"
printf '#!/bin/sh\nexec env --default-signal=INT "%s" "$@"\n' "$REAL_PROGRAM" >"$TW_PROGRAM"
chmod 755 "$TW_PROGRAM"

for sig in TERM INT HUP; do
  sed -i '/^WinPos/d' "$T/run/Tunewell.INI"
  start_tw
  wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window before SIG$sig"
  wait_for 5 '[ -n "$(ls "$T/xdg/tunewell/"ch-*.sock 2>/dev/null)" ]' || fail "no channel socket"
  block=$(grep -o '/dev/shm/tunewell-[^ ]*-TW_HWND' "/proc/$TWPID/maps" | head -n 1)
  [ -n "$block" ] && [ -e "$block" ] || fail "no named block mapped before SIG$sig"
  kill -"$sig" "$TWPID"
  wait_tw_end
  [ "$RC" = 0 ] || fail "SIG$sig: the program ended with $RC"
  grep -q '^WinPos' "$T/run/Tunewell.INI" || fail "SIG$sig: the window position was not saved"
  [ -z "$(ls "$T/xdg/tunewell/"ch-*.sock 2>/dev/null)" ] || fail "SIG$sig: the socket stayed"
  [ ! -e "$block" ] || fail "SIG$sig: the named block $block stayed"
done

# The display goes while the program waits in its own loop, and while a
# message box ("Like DUH!!", Delete on an empty queue) waits in the
# toolkit's: each time on a display of its own.
for case in loop box; do
  if [ "$case" = box ]; then
    rm -f "$T/displayfd" && mkfifo "$T/displayfd"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$T/displayfd" 2>>"$T/xvfb.err" &
    E2E_XPID=$!
    read -r disp <"$T/displayfd" || fail "the second Xvfb did not start"
    export DISPLAY=":$disp"
  fi
  sed -i '/^WinPos/d' "$T/run/Tunewell.INI"
  start_tw
  wait_for 10 '[ -n "$(tw_window)" ]' || fail "$case: no control window"
  if [ "$case" = box ]; then
    click_button delete
    wait_for 10 '[ -n "$(xdotool search --name "Tunewell: Error!" 2>/dev/null)" ]' ||
      fail "no message box"
  fi
  kill "$E2E_XPID"
  wait_tw_end
  E2E_XPID=""
  [ "$RC" = 0 ] || fail "display gone ($case): the program ended with $RC"
  grep -q '^WinPos' "$T/run/Tunewell.INI" || fail "display gone ($case): no window position saved"
  [ -z "$(ls "$T/xdg/tunewell/"ch-*.sock 2>/dev/null)" ] || fail "display gone ($case): socket stayed"
done
echo "PASS"
