// What the rest of the layer (the backend, the controls, the dialogs) may ask
// of the window core beyond the public calls. Not for the program's code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/bsedos.h"
#include "platform/pmwin.h"

namespace tw::core {

struct WindowInfo {
  HWND hwnd = 0;
  std::string className;
  ULONG classStyle = 0;
  ULONG style = 0;
  ULONG id = 0;
  HWND parent = 0;  // HWND_DESKTOP or HWND_OBJECT for top-level windows
  HWND owner = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;  // in the parent, lower-left origin
  bool minimized = false;
  bool maximized = false;
  std::string text;
  bool ownThread = false;  // created by the calling thread
};

bool QueryWindowInfo(HWND hwnd, WindowInfo* info);
// Children from top to bottom of the z-order.
std::vector<HWND> QueryChildren(HWND hwnd);
// True when hwnd and every ancestor up to the desktop are visible.
bool IsShowing(HWND hwnd);

// Takes the window's update rectangle and validates the window. False when
// nothing was invalid; *rcl then holds an empty rectangle.
bool TakeUpdateRect(HWND hwnd, RECTL* rcl);

// True on the thread whose queue drives the toolkit (the first queue).
bool IsGuiThread();
// Closes the program's main windows as a stop signal of the host does
// (WM_CLOSE to each; WM_QUIT when there is none).
void CloseMainWindows();
// The kind of the message being handled by the calling thread's procedure.
enum class Delivery { kNone, kSent, kPosted };
Delivery CurrentDelivery();

// Runs fn on the GUI thread and waits for it; runs it at once when called on
// the GUI thread. While the caller waits it still serves messages sent to its
// own windows. Used by the layer for work that toolkits allow on one thread.
void RunOnGuiThread(const std::function<void()>& fn);

// Delivers a message to the window's procedure chain on the calling thread.
// The caller has checked that the window belongs to this thread.
MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Sets the position record without calling the backend (the backend reports
// changes the window manager made, e.g. a moved or restored frame).
void NoteWindowGeometry(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy);
void NoteWindowMinimized(HWND hwnd, bool minimized);
// The toolkit moved the keyboard focus to hwnd (0: out of the program's
// windows). Frames inside windows (notebook pages) get WM_ACTIVATE as the
// focus leaves or enters them, as with WinSetFocus.
void NoteFocus(HWND hwnd);
// Sets the window text without notifying the backend (a control's widget
// reports what the user typed).
void NoteWindowText(HWND hwnd, const std::string& text);

// The tag in the top byte of this process's window handles (never 0).
ULONG ProcessHandleTag();

// Message names for the trace (WM_xxx, or WM_USER+n).
std::string MessageName(ULONG msg, ULONG idReceiver = 0);

}  // namespace tw::core
