// Internals shared by the control files of the core.
#pragma once

#include <atomic>

#include "platform/core/controls.h"

namespace tw::core {

ControlView& View();
HWND OwnerOf(HWND hwnd);
// Sends WM_CONTROL (id, code) with the control in mp2 to its owner.
void NotifyOwner(HWND hwnd, USHORT code);
void ForgetPresParams(HWND hwnd);
// True for a window made by WinLoadDlg (until it is destroyed).
bool IsDialog(HWND hwnd);
// The radio buttons of hwnd's group, in order (WS_GROUP starts a group).
std::vector<HWND> RadioGroupOf(HWND hwnd);

// While a context-menu request from the keyboard is handled on this thread,
// a popup menu opens at the point that request names (the current row, on
// the desktop) instead of where the program asked, which is usually the
// pointer's position and may be far from the window.
class KeyboardMenuPoint {
 public:
  explicit KeyboardMenuPoint(POINTL ptlDesktop);
  ~KeyboardMenuPoint();
  KeyboardMenuPoint(const KeyboardMenuPoint&) = delete;
  KeyboardMenuPoint& operator=(const KeyboardMenuPoint&) = delete;
  static const POINTL* Current();

 private:
  const POINTL* outer_;
  POINTL ptl_;
};

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT NotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace tw::core
