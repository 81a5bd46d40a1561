// The one narrow boundary between the toolkit-free window core and whatever
// puts windows on screen. Every function has a do-nothing default, so the
// core runs headless on the null backend (the message tests use that).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/pmwin.h"

namespace tw {

// What changed about a window, for WindowBackend::windowChanged.
enum WindowChange : unsigned {
  kChangeGeometry = 1u << 0,  // x, y, cx or cy
  kChangeVisible = 1u << 1,   // WS_VISIBLE
  kChangeZOrder = 1u << 2,
  kChangeText = 1u << 3,
  kChangeStyle = 1u << 4,     // style bits other than WS_VISIBLE
  kChangeMinMax = 1u << 5,    // minimized, maximized or restored
  kChangeActivate = 1u << 6,  // SWP_ACTIVATE asked for
  kChangeEnable = 1u << 7,
  kChangeParent = 1u << 8,
};

struct MessageBoxRequest {
  HWND hwndParent;
  HWND hwndOwner;
  std::string text;
  std::string caption;
  ULONG idWindow;
  ULONG flStyle;
};

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // True when this backend drives a toolkit event loop on the GUI thread.
  virtual bool drivesEventLoop() const { return false; }

  // A thread created its message queue; the first one becomes the GUI thread
  // of a toolkit backend (which creates its application object then).
  virtual void messageQueueCreated(bool isGuiThread) { (void)isGuiThread; }
  virtual void messageQueueDestroyed(bool isGuiThread) { (void)isGuiThread; }

  // GUI thread only, called from WinGetMsg when nothing waits: process toolkit
  // events and return after some were handled, after wake(), or after
  // timeoutMs (-1: no limit). Toolkit events may call window procedures.
  virtual void waitEvents(int timeoutMs) { (void)timeoutMs; }
  // Any thread: make a pending or the next waitEvents return soon.
  virtual void wake() {}

  // Window life. Called on the window's thread, after the core's record exists
  // (created: before WM_CREATE) and before it is removed (destroyed: after
  // WM_DESTROY of the window and its children).
  virtual void windowCreated(HWND hwnd) { (void)hwnd; }
  virtual void windowDestroyed(HWND hwnd) { (void)hwnd; }
  virtual void windowChanged(HWND hwnd, unsigned changes) {
    (void)hwnd;
    (void)changes;
  }
  // The window's update region grew; the WM_PAINT comes from the core.
  virtual void windowInvalidated(HWND hwnd) { (void)hwnd; }

  virtual LONG sysValue(LONG id);
  // The screen (monitor) that shows most of the rectangle, in desktop
  // coordinates; where none shows any of it, the nearest one. The default is
  // one screen of SV_CXSCREEN x SV_CYSCREEN.
  virtual RECTL screenRect(const RECTL& rcl);
  virtual bool pointerPos(POINTL* ptl) {
    ptl->x = ptl->y = 0;
    return false;
  }
  virtual void focusChanged(HWND hwnd) { (void)hwnd; }

  // An alarm (WA_*): the desktop's bell. GUI thread; the default is silent.
  virtual void alarm(ULONG type) { (void)type; }

  // Assistive technology: a window's accessible name (shown as its tooltip
  // too) or its accessible description. Called on the window's thread.
  // kLabel: the name a control takes from its label, unless it has one.
  enum class AccessibleText { kName, kDescription, kLabel };
  virtual void accessibleText(HWND hwnd, AccessibleText what, const std::string& text) {
    (void)hwnd;
    (void)what;
    (void)text;
  }

  // Message boxes: called on the GUI thread (the core forwards requests from
  // other threads there). The default answers through the test seam.
  virtual ULONG messageBox(const MessageBoxRequest& req);
};

// The backend in use. Without an installed one, a null backend serves.
WindowBackend& windowBackend();
// Installs a backend; call before the first WinCreateMsgQueue.
void setWindowBackend(std::unique_ptr<WindowBackend> backend);
// A toolkit part registers a factory that runs at the first WinInitialize
// when no backend was installed explicitly.
void setWindowBackendFactory(std::unique_ptr<WindowBackend> (*factory)());

// Test seam: answers message boxes without showing them (any backend).
// Reset with an empty function.
using MessageBoxAnswerer = std::function<ULONG(const MessageBoxRequest&)>;
void setMessageBoxAnswerer(MessageBoxAnswerer answerer);
const MessageBoxAnswerer& messageBoxAnswerer();

}  // namespace tw
