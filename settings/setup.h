// The Players page of the setup notebook (dialog 200; its procedure also
// serves the About page) and the warning that an extension belongs to
// another player (dialog 300).
#pragma once

#include "platform/os2.h"

// Dialog procedure of the Players page and of the About page. Every change
// goes straight into the player list and counts for the next song started.
MRESULT EXPENTRY fnSetup(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Dialog procedure of the warning; its creation data is the name of the
// player that holds the extension. Ends with IDB_CONTINUE or IDB_CANCELWARN.
MRESULT EXPENTRY fnWarning(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
