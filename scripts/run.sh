#!/bin/sh
# Starts the freshly built program with its profile in the run directory
# (portable use: a Tunewell.INI in the current directory is used in place of
# the user's profile). On the first run the program binds the players it
# finds on the search path.
set -e
cd "$(dirname "$0")/.."
mkdir -p run
cd run
[ -e Tunewell.INI ] || : >Tunewell.INI
exec ../build/tunewell "$@"
