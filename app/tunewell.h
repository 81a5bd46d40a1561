// Globals of the program entry that every window reaches.
#pragma once

#include "platform/os2.h"

extern HAB hab;           // the main thread's anchor block
extern HWND* SharedHwnd;  // the control window's handle, in the shared block

// The main control window's dialog procedure (templates 100 and 108).
MRESULT EXPENTRY fnTunewell(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
