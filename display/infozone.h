// The info zone: the LCD-style display of the control window (class
// "TWInfoZone", window id 8002, 313 x 62 pixels).
#pragma once

#include "platform/os2.h"
#include "resources/ids.h"

#define INFOZONE_CLASS "TWInfoZone"

// Its private messages (IZM_*) are in resources/ids.h.

MRESULT EXPENTRY fnInfoZone(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Draws the four time cells for seconds (blank when negative) from the
// large-digit table: slots 0-9 the digits, slot 10 the blank cell.
void DrawTime(HPS hps, long seconds, HBITMAP* hbmpNumber);
