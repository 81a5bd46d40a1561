#!/bin/sh
# The desktop's media controls on a private session bus, driven by the real
# playerctl and dbus-send: status, play, next, previous, stop twice (the
# queue stays), metadata, loop (saved in the profile), open, the change
# signals a monitor sees, quitting (the name is released), and a start
# without any bus.
. "$(dirname "$0")/lib.sh"
for tool in dbus-daemon dbus-send dbus-monitor playerctl; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
    exit 77
  fi
done
e2e_init

BUSPID=""
mpris_cleanup() {
  [ -n "$BUSPID" ] && kill "$BUSPID" 2>/dev/null
  e2e_cleanup
}
trap mpris_cleanup EXIT

dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
  3>"$T/bus.addr" 4>"$T/bus.pid" 2>"$T/bus.err" || fail "no session bus"
BUSPID=$(cat "$T/bus.pid")
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$T/bus.addr")
export DBUS_SESSION_BUS_ADDRESS

NAME=org.mpris.MediaPlayer2.tunewell
OBJ=/org/mpris/MediaPlayer2
pc() { playerctl -p tunewell "$@" 2>>"$T/playerctl.err"; }
call() {
  dbus-send --session --print-reply --dest=$NAME $OBJ "$@" 2>&1
}
has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:$NAME 2>/dev/null | grep -q "boolean true"
}

# Players that wait until they are stopped.
mkplayer mp3play "while :; do sleep 0.1; done"
mkprofile 0 1 "$T/songs" mp3play "%f" "*.MP3;"
for s in one two three four; do touch "$T/songs/$s.mp3"; done

start_tw "$T/songs/one.mp3"
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
run_tw "$T/songs" two.mp3
run_tw "$T/songs" three.mp3
wait_for 10 has_owner || fail "the player's name is not on the bus"
[ "$(pc status)" = Stopped ] || fail "status: $(pc status)"
[ "$(pc metadata xesam:title)" = one.mp3 ] || fail "title while stopped: $(pc metadata xesam:title)"

dbus-monitor --session "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path='$OBJ'" \
  >"$T/monitor" 2>/dev/null &
MONPID=$!
# The monitor listens once it shows a signal of its kind sent here.
wait_for 10 'dbus-send --session --type=signal "$OBJ" org.freedesktop.DBus.Properties.PropertiesChanged \
  string:tw-e2e-probe && grep -q tw-e2e-probe "$T/monitor"' || fail "dbus-monitor does not listen"

pc play
wait_for 10 '[ "$(played_count)" = 1 ]' || fail "play started no player"
wait_for 5 '[ "$(pc status)" = Playing ]' || fail "status after play: $(pc status)"
[ "$(pc metadata xesam:url)" = "file://$T/songs/one.mp3" ] ||
  fail "url: $(pc metadata xesam:url)"
[ "$(pc metadata xesam:title)" = one.mp3 ] || fail "title: $(pc metadata xesam:title)"
[ "$(pc metadata xesam:comment)" = mp3play ] || fail "player: $(pc metadata xesam:comment)"
shot mpris-playing

pc next
wait_for 10 '[ "$(played_count)" = 2 ]' || fail "next started no player"
[ "$(played | tail -n 1)" = "mp3play|$T/songs/two.mp3" ] || fail "next played $(played)"
wait_for 5 '[ "$(pc metadata xesam:title)" = two.mp3 ]' || fail "title after next"
wait_for 5 'grep -q "two.mp3" "$T/monitor"' || fail "no PropertiesChanged for the new song"
grep -q '"PlaybackStatus"' "$T/monitor" || fail "no PropertiesChanged for the play state"
kill "$MONPID" 2>/dev/null

# Elapsed time: the position follows the panel's clock.
wait_for 5 '[ "$(pc position | cut -d. -f1)" -ge 1 ]' || fail "position: $(pc position)"

pc previous
wait_for 10 '[ "$(played_count)" = 3 ]' || fail "previous started no player"
[ "$(played | tail -n 1)" = "mp3play|$T/songs/one.mp3" ] || fail "previous played $(played)"

# Stop, twice: a media key pressed twice keeps the queue.
pid=$(tail -n 1 "$T/pids")
pc stop
wait_for 10 '! kill -0 "$pid" 2>/dev/null' || fail "stop left the player running"
wait_for 5 '[ "$(pc status)" = Stopped ]' || fail "status after stop: $(pc status)"
pc stop
sleep 0.3
[ "$(pc metadata xesam:title)" = one.mp3 ] || fail "the second stop emptied the queue"
pc play-pause
wait_for 10 '[ "$(played_count)" = 4 ]' || fail "play-pause did not play the kept queue"
pid=$(tail -n 1 "$T/pids")
pc play-pause
wait_for 10 '! kill -0 "$pid" 2>/dev/null' || fail "play-pause while playing did not stop"

# Loop: kept as the General page keeps it, in the profile.
[ "$(pc loop)" = None ] || fail "loop: $(pc loop)"
pc loop Playlist
wait_for 5 '[ "$(pc loop)" = Playlist ]' || fail "loop after setting: $(pc loop)"
wait_for 5 'grep -Eq "^ *QueueLooping *= *hex:01000000" "$T/run/Tunewell.INI"' ||
  fail "loop not saved"
call org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player \
  string:LoopStatus variant:string:Track | grep -q InvalidArgs || fail "loop Track was taken"
pc loop None
wait_for 5 'grep -Eq "^ *QueueLooping *= *hex:00000000" "$T/run/Tunewell.INI"' ||
  fail "loop None not saved"

# Open: a file URI is queued (after three, the last song), others refused.
pc next
pc next
wait_for 5 '[ "$(pc metadata xesam:title)" = three.mp3 ]' || fail "next while stopped"
pc open "file://$T/songs/four.mp3"
pc next
wait_for 5 '[ "$(pc metadata xesam:title)" = four.mp3 ]' || fail "the opened file is not queued"
call org.mpris.MediaPlayer2.Player.OpenUri string:http://example.invalid/x.mp3 |
  grep -q NotSupported || fail "an http URI was taken"
call org.mpris.MediaPlayer2.Player.OpenUri "string:file://$T/songs/none.mp3" |
  grep -q Error || fail "a missing file was taken"
[ "$(played_count)" = 4 ] || fail "a player started by open: $(played)"

# What the desktop's media widget reads.
call org.freedesktop.DBus.Properties.GetAll string:org.mpris.MediaPlayer2 >"$T/root"
grep -q '"Tunewell"' "$T/root" || fail "no Identity"
grep -q '"audio/mpeg"' "$T/root" || fail "no mime types"
call org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player \
  string:CanPause | grep -q "boolean false" || fail "CanPause"
call org.mpris.MediaPlayer2.Raise | grep -q Error && fail "Raise failed"

# Quit closes as the Close button does, and gives the name back.
call org.mpris.MediaPlayer2.Quit >/dev/null
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"
has_owner && fail "the name is still owned after quitting"
grep -q "WinPos" "$T/run/Tunewell.INI" || fail "quit did not save the window position"

# Without a session bus the program runs as before, and says nothing.
rm -f "$T/tw.err"
(
  unset DBUS_SESSION_BUS_ADDRESS
  start_tw
  wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window without a bus"
  click_button close
  wait_tw_end
  [ "$RC" = 0 ] || fail "the program ended with $RC without a bus"
) || exit 1
[ -s "$T/tw.err" ] && fail "output without a bus: $(cat "$T/tw.err")"
echo "PASS"
