#!/bin/sh
# Installs the Debian packages the build, the tests and the program need,
# only when something is missing. apt-get as root, sudo otherwise.
set -e
PKGS="build-essential cmake g++ clang libgtest-dev libgmock-dev libbenchmark-dev \
libclang-rt-14-dev qt6-base-dev libgl-dev fonts-dejavu-core xvfb xauth x11-utils xdotool imagemagick \
mpg123 sox libsox-fmt-all clang-format"
# The desktop's file icon in the queue view.
PKGS="$PKGS adwaita-icon-theme"
# The desktop entry's checks: its validator and the MIME database tool.
PKGS="$PKGS desktop-file-utils shared-mime-info"
# The window list on X11 (requests on the toolkit's X connection) and its
# end-to-end run: a real window manager and another program's window.
PKGS="$PKGS pkg-config libxcb1-dev openbox xterm"
# The start-up benchmark sees the first paint through the X DAMAGE extension.
PKGS="$PKGS libxcb-damage0-dev"
# The desktop's media controls: QtDBus (in qt6-base-dev, run time
# libqt6dbus6), and for their tests a private session bus, its command-line
# clients and the playerctl remote.
PKGS="$PKGS libqt6dbus6 dbus-daemon dbus-bin playerctl"
# The dialog font's condensed cut, for screens 800 or 640 pixels across.
PKGS="$PKGS fonts-dejavu-extra"
# The Debian package: dpkg-shlibdeps finds its library dependencies.
PKGS="$PKGS dpkg-dev"
# The manual pages' check: man and groff render them.
PKGS="$PKGS man-db"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
