// The info zone: the LCD-style display of the control window (class
// "TWInfoZone", window id 8002, 313 x 62 pixels).
#pragma once

#include "platform/os2.h"

#define INFOZONE_CLASS "TWInfoZone"

// Private messages of the info zone (all sent with WinSendMsg; the texts are
// copied before the call returns).
#define IZM_SETSONG (WM_USER + 2)    // mp1 song text or 0, mp2 player name or 0
#define IZM_SETQUECUR (WM_USER + 3)  // mp1 1-based queue position (low 16 bits)
#define IZM_SETQUETOT (WM_USER + 4)  // mp1 queue size (low 16 bits)
#define IZM_STOPPED (WM_USER + 5)    // show STOPPED, blank the time
#define IZM_SETSCROLL (WM_USER + 6)  // mp1 new value of GenOptions.fScrollingText

MRESULT EXPENTRY fnInfoZone(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Draws the four time cells for seconds (blank when negative) from the
// large-digit table: slots 0-9 the digits, slot 10 the blank cell.
void DrawTime(HPS hps, long seconds, HBITMAP* hbmpNumber);
