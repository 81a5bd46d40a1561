#!/bin/sh
# Screenshot of the info zone demo in a real X server:
#   xvfb-run -a -s "-screen 0 640x480x24" tests/display/izshot.sh [BUILD_DIR] [OUT.png]
# Saves the whole screen and, beside it, the panel enlarged four times.
set -e
build=${1:-build}
out=${2:-infozone.png}
"$build/tests/izdemo" 4000 &
pid=$!
sleep 2
import -window root "$out"
convert "$out" -crop 325x110+100+270 +repage -scale 400% "${out%.png}-x4.png"
wait $pid
