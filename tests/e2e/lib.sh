# Shared part of the end-to-end runs (sourced by the case scripts).
#
# Each run gets its own X server (Xvfb picks a free display itself, so runs
# started at the same moment never fight over a number), its own temp
# directory with a profile in run/, its own HOME and XDG_RUNTIME_DIR (the
# named block and the channels of one run never meet those of another), and
# script players that log what they were started with.
#
# Environment: TW_PROGRAM (build/tunewell), TW_PROFILE_TOOL (tw_e2e_profile);
# TW_E2E_SHOTS=DIR keeps screenshots of the run there.

set -u

E2E_NAME=$(basename "$0" .sh)
E2E_XPID=""
E2E_WMPID=""  # the window manager of the desktop tests (start_openbox)

fail() {
  echo "FAIL ($E2E_NAME): $*" >&2
  for f in "$T"/*.err; do
    [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
  [ -s "$T/played" ] && { echo "--- played" >&2; cat "$T/played" >&2; }
  if [ -n "$E2E_XPID" ] && ! kill -0 "$E2E_XPID" 2>/dev/null; then
    echo "--- the X server of $DISPLAY is gone" >&2
  fi
  exit 1
}

e2e_cleanup() {
  # Copies still running; one whose exit code is written has been reaped.
  for f in "$T"/*.pid; do
    [ -f "$f" ] && [ ! -f "${f%.pid}.rc" ] && kill -9 "$(cat "$f")" 2>/dev/null
  done
  # Script players still waiting (a failed run): their pids are logged, and
  # only a process that still runs a script of this run is ended.
  if [ -f "$T/pids" ]; then
    while read -r p; do
      grep -qF "$T/players/" "/proc/$p/cmdline" 2>/dev/null && kill -9 "$p" 2>/dev/null
    done <"$T/pids"
  fi
  [ -n "$E2E_WMPID" ] && kill "$E2E_WMPID" 2>/dev/null
  [ -n "$E2E_XPID" ] && kill "$E2E_XPID" 2>/dev/null
  # The watcher of start_tw writes the exit code when the program has gone.
  wait 2>/dev/null
  rm -rf "$T"
}

# Polls a shell condition every 50 ms for up to $1 seconds. The condition
# is evaluated here, so it must not use the caller's positional parameters.
wait_for() {
  limit=$1
  shift
  i=0
  while ! eval "$*"; do
    i=$((i + 1))
    [ "$i" -ge $((limit * 20)) ] && return 1
    sleep 0.05
  done
  return 0
}

e2e_init() {
  for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
      exit 77
    fi
  done
  [ -x "${TW_PROGRAM:-}" ] || { echo "TW_PROGRAM names no program" >&2; exit 1; }
  [ -x "${TW_PROFILE_TOOL:-}" ] || { echo "TW_PROFILE_TOOL names no program" >&2; exit 1; }
  T=$(mktemp -d "${TMPDIR:-/tmp}/tw-e2e-$E2E_NAME.XXXXXX") || exit 1
  T=$(cd "$T" && pwd -P)
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM HUP
  mkdir -p "$T/run" "$T/players" "$T/songs" "$T/home"
  mkdir -m 700 "$T/xdg"
  export XDG_RUNTIME_DIR="$T/xdg" HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
  export QT_QPA_PLATFORM=xcb
  # The window title is UTF-8; xdotool matches it only in a UTF-8 locale.
  export LC_ALL=C.UTF-8
  unset TW_TRACE

  # -noreset: by default the server resets when its last client leaves, and
  # drops a client that connects meanwhile (each xdotool call is a client of
  # its own, so the program's start could meet such a reset).
  mkfifo "$T/displayfd"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$T/displayfd" 2>"$T/xvfb.err" &
  E2E_XPID=$!
  read -r disp <"$T/displayfd" || fail "Xvfb did not start"
  export DISPLAY=":$disp"
}

# A script player: logs "NAME|ARG1|ARG2..." to $T/played and its pid to
# $T/pids, then runs the rest of its body (default: exits at once). A body
# that waits should not exec, so that the pid keeps naming this script.
mkplayer() {
  name=$1
  body=${2:-exit 0}
  cat >"$T/players/$name" <<EOF
#!/bin/sh
echo \$\$ >> "$T/pids"
line="$name"
for a in "\$@"; do line="\$line|\$a"; done
echo "\$line" >> "$T/played"
$body
EOF
  chmod 755 "$T/players/$name"
}

# Writes run/Tunewell.INI: AUTOPLAY NEWACTION DEFAULT_DIR, then groups of
# PLAYER PARAMS EXTENSIONS (all players live in $T/players).
mkprofile() {
  a=$1 b=$2 c=$3
  shift 3
  # A Tunewell.INI in the current directory is used in place of the user's
  # profile: the runs keep theirs in run/.
  : >"$T/run/Tunewell.INI"
  (cd "$T/run" && "$TW_PROFILE_TOOL" "$a" "$b" "$c" "$T/players" "$@") ||
    fail "profile not written"
}

# Starts the program in run/ (or in $E2E_DIR when set, with the search path
# $E2E_PATH when set) with the given arguments, in the background, as copy
# TAG: its pid goes to $T/TAG.pid, its exit code to $T/TAG.rc when it ends,
# its stderr to $T/TAG.err.
start_copy() {
  tag=$1
  shift
  rm -f "$T/$tag.rc" "$T/$tag.pid"
  (
    cd "${E2E_DIR:-$T/run}" || exit 1
    PATH="${E2E_PATH:-$PATH}" "$TW_PROGRAM" "$@" 2>>"$T/$tag.err" &
    echo $! >"$T/$tag.pid.new" && mv "$T/$tag.pid.new" "$T/$tag.pid"
    wait $!
    echo $? >"$T/$tag.rc.new" && mv "$T/$tag.rc.new" "$T/$tag.rc"
  ) 2>/dev/null &
}
copy_pid() {
  ctag=$1
  wait_for 5 '[ -f "$T/$ctag.pid" ]' || fail "copy $ctag did not start"
  cat "$T/$ctag.pid"
}

# The program as copy "tw"; $TWPID is its pid.
start_tw() {
  start_copy tw "$@"
  TWPID=$(copy_pid tw)
  [ -n "$TWPID" ] || fail "the program did not start"
}

# Waits until copy TAG (default tw) has ended; $RC is its exit code.
wait_tw_end() {
  etag=${1:-tw}
  wait_for 10 '[ -f "$T/$etag.rc" ]' || fail "copy $etag did not end"
  RC=$(cat "$T/$etag.rc")
}

# Runs the program in the foreground from directory $1 with the rest as
# arguments; $RC is its exit code.
run_tw() {
  dir=$1
  shift
  (cd "$dir" && exec "$TW_PROGRAM" "$@" 2>>"$T/fg.err")
  RC=$?
}

# The window manager of the desktop tests: openbox on this display, running
# once it has told the root window so (the cleanup ends it).
start_openbox() {
  openbox --sm-disable >/dev/null 2>"$T/openbox.err" &
  E2E_WMPID=$!
  wait_for 10 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
    fail "openbox did not start$(kill -0 "$E2E_WMPID" 2>/dev/null || echo " (it ended)")"
}
hex() { printf '0x%x' "$1"; }
# The window the window manager holds active.
active() { xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null | sed 's/.*# //'; }
# A window is on the desktop's window list once the window manager manages
# it, a while after its name can be found.
managed() { xprop -root -notype _NET_CLIENT_LIST 2>/dev/null | grep -Eq "[# ,] *$(hex "$1")(,|\$)"; }

# The control window on the screen, by its title; empty while there is none
# or it is not mapped yet (a click before that would be lost).
tw_window() {
  xdotool search --onlyvisible --name '^Tunewell V0\.91ß$' 2>/dev/null | head -n 1
}
tw_windows() {
  xdotool search --name '^Tunewell V0\.91ß$' 2>/dev/null | wc -l
}

# Clicks a button of the control window (template 100 on a 1024-wide screen:
# 2 pixels per dialog unit, buttons of 14 x 11 units at y 1). The template's
# x and y are platform coordinates, y up from the window's lower edge.
click_button() {
  wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window to click $1 on"
  win=$(tw_window)
  case $1 in
    play) xu=15 ;;
    stop) xu=28 ;;
    next) xu=41 ;;
    settings) xu=111 ;;
    mixer) xu=63 ;;
    delete) xu=79 ;;
    viewqueue) xu=95 ;;
    open) xu=127 ;;
    close) xu=143 ;;
    *) fail "unknown button $1" ;;
  esac
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # The button's middle: half its 28 x 22 pixels from its lower left corner,
  # which stands 2 pixels above the window's lower edge.
  x=$((xu * 2 + 14))
  y=$((HEIGHT - 1 * 2 - 11))
  xdotool mousemove --window "$win" "$x" "$y"
  sleep 0.05
  xdotool click 1
}

# The setup notebook on the screen, by its title; empty while there is none.
setup_window() {
  xdotool search --onlyvisible --name '^Tunewell Setup$' 2>/dev/null | head -n 1
}

# Opens the setup notebook with the Settings button; sets win to it and X,
# Y, WIDTH and HEIGHT to its geometry on screen.
open_setup() {
  click_button settings
  wait_for 10 '[ -n "$(setup_window)" ]' || fail "Settings showed no setup notebook"
  win=$(setup_window)
  eval "$(xdotool getwindowgeometry --shell "$win")"
}

# Sets X, Y, WIDTH and HEIGHT to the control window's geometry on screen
# (X coordinates: y grows downwards from the screen's top).
tw_geometry() {
  win=$(tw_window)
  [ -n "$win" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$win")"
}

# Chooses the Nth item of the control window's popup menu (opened with the
# right button on the info zone) with the keyboard.
popup_item() {
  wait_for 10 '[ -n "$(tw_window)" ]' || fail "no control window for the popup menu"
  win=$(tw_window)
  xdotool mousemove --window "$win" 100 20
  sleep 0.05
  xdotool click 3
  # The menu is a second visible window of the program's class.
  wait_for 5 '[ "$(xdotool search --onlyvisible --classname "^tunewell$" 2>/dev/null | wc -l)" -ge 2 ]' ||
    fail "no popup menu"
  k=0
  while [ "$k" -lt "$1" ]; do
    xdotool key Down
    k=$((k + 1))
  done
  xdotool key Return
}

# The queue view's frame, by its title; empty when there is none.
qv_window() {
  xdotool search --onlyvisible --name '^Queue View$' 2>/dev/null | head -n 1
}

# Saves the screen as $TW_E2E_SHOTS/NAME.png when screenshots are asked for.
shot() {
  [ -n "${TW_E2E_SHOTS:-}" ] || return 0
  command -v import >/dev/null 2>&1 || return 0
  mkdir -p "$TW_E2E_SHOTS"
  import -window root "$TW_E2E_SHOTS/$1.png"
}

# Lines of the player log.
played() { cat "$T/played" 2>/dev/null; }
played_count() { played | wc -l; }
