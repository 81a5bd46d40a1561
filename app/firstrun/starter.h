// The starter profile: on a first start, the command-line players found on
// the search path are bound to the extensions they play, so that the first
// song dropped on the panel plays.
#pragma once

#include "platform/os2.h"

// Appends the starter players found on the search path to PlayersInfo and
// points the Open dialog at ~/Music (or the home directory). Returns how many
// players it bound; with none it changes nothing.
int BindStarterPlayers(void);

// After LoadINI: TRUE when nothing in the profile was chosen by the user: no
// players, every general option at its default, no application but
// "Tunewell" (a start writes the options and the window position, also a
// first start without players, so the next start still counts as a first).
// FALSE when no profile is open.
BOOL IsFirstStart(void);

// Called after LoadINI: on a first start binds the starter players and
// saves the profile. Without players nothing is written; a profile with
// anything the user chose is never touched. TRUE when it wrote a starter
// profile.
BOOL FirstStart(void);
