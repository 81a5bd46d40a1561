#!/bin/sh
# The Mixer button on a real desktop: openbox as the window manager and an
# xterm standing in for the mixer. The window list holds the xterm's title,
# the button raises it (_NET_ACTIVE_WINDOW changes to it), and with the
# xterm gone the button starts the configured mixer (a script that records
# its start).
. "$(dirname "$0")/lib.sh"
for tool in openbox xterm xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
e2e_init

start_openbox

xterm -T "Volume Mixer Test" -e sh -c 'sleep 600' 2>"$T/xterm.err" &
XTPID=$!
wait_for 10 '[ -n "$(xdotool search --name "^Volume Mixer Test\$" 2>/dev/null)" ]' ||
  fail "no xterm window"
XTWIN=$(xdotool search --name "^Volume Mixer Test\$" | head -n 1)
wait_for 10 'managed "$XTWIN"' || fail "openbox does not list the xterm"

# An older X program names its window in compound text (xterm: Latin-1 and
# UTF-8 segments); the list shows the title as the user wrote it.
xterm -T "Mischpult Lautstärke ♫" -e sh -c 'sleep 600' 2>"$T/xterm2.err" &
XT2PID=$!
wait_for 10 '[ "$(xdotool search --class xterm 2>/dev/null | wc -l)" -ge 2 ]' ||
  fail "no second xterm window"
XT2WIN=$(xdotool search --pid "$XT2PID" 2>/dev/null | head -n 1)
[ -n "$XT2WIN" ] || XT2WIN=$(xdotool search --class xterm | grep -vx "$XTWIN" | head -n 1)
wait_for 10 'managed "$XT2WIN"' || fail "openbox does not list the second xterm"
xprop -id "$XT2WIN" WM_NAME | grep -q COMPOUND_TEXT || echo "note: the second xterm's title is no compound text"

cat >"$T/players/mixer" <<EOS
#!/bin/sh
echo "start \$#" >> "$T/mixer-starts"
EOS
chmod 755 "$T/players/mixer"
TW_E2E_MIXER="$T/players/mixer" TW_E2E_MIXER_TASK="Volume Mixer Test" mkprofile 0 1 "$T/songs"

# The layer's window list on this desktop.
"$TW_SWITCHLIST_PROBE" >"$T/list" 2>"$T/probe.err" || fail "probe: $(cat "$T/probe.err")"
grep -qx "visible|other|Volume Mixer Test" "$T/list" || fail "window list: $(cat "$T/list")"
grep -qx "visible|own|Probe Frame" "$T/list" || fail "window list: $(cat "$T/list")"
grep -qx "visible|other|Mischpult Lautstärke ♫" "$T/list" || fail "window list: $(cat "$T/list")"
kill "$XT2PID"

start_tw
wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window"
TWWIN=$(tw_window)
wait_for 10 'managed "$TWWIN"' || fail "openbox does not list the control window"
xdotool windowactivate --sync "$TWWIN" 2>/dev/null
wait_for 5 '[ "$(active)" = "$(hex "$TWWIN")" ]' || fail "the control window is not active: $(active)"
shot mixer-before

click_button mixer
wait_for 5 '[ "$(active)" = "$(hex "$XTWIN")" ]' ||
  fail "the Mixer button did not raise the xterm: active $(active), xterm $(hex "$XTWIN")"
shot mixer-raised
[ ! -f "$T/mixer-starts" ] || fail "a mixer was started although its window is open"

kill "$XTPID"
wait_for 10 '[ -z "$(xdotool search --name "^Volume Mixer Test\$" 2>/dev/null)" ]' ||
  fail "the xterm did not go"
click_button mixer
wait_for 10 '[ -f "$T/mixer-starts" ]' || fail "the Mixer button started no mixer"
[ "$(cat "$T/mixer-starts")" = "start 0" ] || fail "mixer starts: $(cat "$T/mixer-starts")"

click_button close
wait_tw_end
[ "$RC" = 0 ] || fail "the program ended with $RC"
kill "$E2E_WMPID" 2>/dev/null
echo "PASS"
