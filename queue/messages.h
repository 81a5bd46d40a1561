// Tunewell's private window messages. Each number means something only to
// its receiver: WM_USER+2 is the end notice at the control window and a new
// song text at the info zone.
#pragma once

#include "platform/pmdef.h"

// ---- To the main control window ------------------------------------------------
#define TWM_HANDLECMD (WM_USER + 1)   // HandleCmd(hwnd, mp1, mp2): mp2 a command, mp1 its argument
#define TWM_SESSIONEND (WM_USER + 2)  // a player session ended; mp1 its ticket

// ---- To the info zone (child window 8002 of the control window) ---------------------
// IZM_SETSONG ... IZM_SETSCROLL, WM_USER+2 to WM_USER+6, are the info zone's own.
#include "display/infozone.h"

// ---- To the queue view -------------------------------------------------------------
#define QVM_INIT (WM_USER + 7)          // to the frame, then its container
#define QVM_ADDSONG (WM_USER + 8)       // mp1 the added LIST_DATA, mp2 the one it follows or 0
#define QVM_REMOVEALL (WM_USER + 9)     // all songs were removed
#define QVM_QUERYTARGET (WM_USER + 10)  // reply: LIST_DATA of the target row, or 0
