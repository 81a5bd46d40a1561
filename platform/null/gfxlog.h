// The graphics calls of the toolkit-free build: presentation spaces,
// bitmaps and pointers are real handles, kept by the same table as in the Qt
// backend, but nothing is drawn. What would have been drawn is recorded, so
// tests of window procedures can follow their painting without a screen.
#pragma once

#include <string>
#include <vector>

#include "platform/pmdef.h"

namespace tw::nullgfx {

struct GfxCall {
  std::string call;  // "WinFillRect", "GpiCharStringPosAt", ...
  HWND hwnd = 0;     // the window drawn on; 0 for a memory presentation space
  std::string text;  // the text drawn, for the text calls
  ULONG id = 0;      // the resource id, for bitmaps and pointers loaded
};

// The drawing calls made since the last call, in order (and forgets them).
std::vector<GfxCall> TakeCalls();

}  // namespace tw::nullgfx
