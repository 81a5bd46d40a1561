// The starter profile: on a first start, the command-line players found on
// the search path are bound to the extensions they play, so that the first
// song dropped on the panel plays.
#pragma once

#include "platform/os2.h"

// Appends the starter players found on the search path to PlayersInfo and
// points the Open dialog at ~/Music (or the home directory). Returns how many
// players it bound; with none it changes nothing.
int BindStarterPlayers(void);

// TRUE when the open profile hINIFile holds no settings: no profile yet, an
// empty file, or one with nothing but the window position (which closing
// writes also after a first start without players, so that the next start
// tries again). FALSE for any other profile and when there is none open.
BOOL ProfileIsEmpty(void);

// Called after LoadINI: on a first start (a profile without settings) binds
// the starter players and saves the profile. Without players nothing is
// written; a profile with settings is never touched. TRUE when it wrote a
// starter profile.
BOOL FirstStart(void);
