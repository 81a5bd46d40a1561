#!/bin/sh
# Starts the freshly built program. It keeps its profile in the current
# directory; the run directory gets a starter profile on the first run.
set -e
cd "$(dirname "$0")/.."
mkdir -p run
cd run
if [ ! -f Tunewell.INI ] && [ -x ../build/tw-firstrun ]; then ../build/tw-firstrun; fi
exec ../build/tunewell "$@"
