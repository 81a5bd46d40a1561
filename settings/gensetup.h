// The General page of the setup notebook (dialog DLG_GENERAL).
#pragma once

#include "platform/os2.h"

// Fills the page from GenOptions, applies "MiniView" and "Scrolling Text"
// when they are clicked and copies the rest back each time the page loses
// activation. Swallows every command, Escape's and Enter's too.
MRESULT EXPENTRY fnGenSetup(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
