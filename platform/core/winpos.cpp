// Window positions, visibility, focus and update regions, all in platform
// coordinates (origin lower left, y up, relative to the parent).
#include <algorithm>
#include <cstring>

#include "platform/core/desktop.h"
#include "platform/core/state.h"
#include "platform/pmdesk.h"

namespace tw::core {
namespace {

bool Empty(const RECTL& r) {
  // Touching edges count as empty, and so do the reversed rectangles that Intersect returns for
  // separate inputs: x ranges 0 to 10 and 20 to 30 give left 20 and right 10.
  return r.xRight <= r.xLeft || r.yTop <= r.yBottom;
}

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return RECTL{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
               std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
}

RECTL Union(const RECTL& a, const RECTL& b) {
  // The bounding box of both, which may cover area that lies in neither. An empty input would
  // stretch it for nothing, so InvalidateLocked calls it only when an update rectangle exists.
  return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
               std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

void SetWord(Window& w, LONG index, USHORT v) {
  // A window whose class reserved too few bytes simply keeps no such word. GetWord then returns 0,
  // which its callers take as "nothing stored".
  if (static_cast<size_t>(index) + 2 <= w.words.size()) memcpy(w.words.data() + index, &v, 2);
}
USHORT GetWord(const Window& w, LONG index) {
  USHORT v = 0;
  if (static_cast<size_t>(index) + 2 <= w.words.size()) memcpy(&v, w.words.data() + index, 2);
  return v;
}

// Marks rcl (window coordinates) invalid in w and, if asked, its children.
// Caller holds the lock; returns the windows that became invalid.
void InvalidateLocked(Window& w, const RECTL* prcl, bool children, std::vector<HWND>& touched) {
  RECTL whole{0, 0, w.cx, w.cy};
  // Clipped to the window, so an update rectangle never reaches outside it at the time of the
  // call.
  RECTL r = prcl ? Intersect(*prcl, whole) : whole;
  if (!Empty(r)) {
    w.update = w.hasUpdate ? Union(w.update, r) : r;
    SetHasUpdate(w, true);
    touched.push_back(w.hwnd);
  }
  if (!children) return;
  for (HWND h : w.children) {
    Window* c = FindWindow(h);
    if (!c) continue;
    // Shifts the clipped rectangle into the child's coordinates. An x range of 10 to 50 becomes
    // -20 to 20 for a child at x = 30, and the child clips it to 0 to 20.
    RECTL rc{r.xLeft - c->x, r.yBottom - c->y, r.xRight - c->x, r.yTop - c->y};
    InvalidateLocked(*c, &rc, true, touched);
  }
}

void Notify(const std::vector<HWND>& touched) {
  // Shared pointers keep the queues alive after the lock is released, even if a window is
  // destroyed meanwhile. The calling thread is left out, since it is running and needs no waking.
  std::vector<std::shared_ptr<Queue>> wake;
  {
    std::lock_guard g(state().lock);
    for (HWND h : touched)
      if (Window* w = FindWindow(h);
          w && w->queue && w->queue->thread != std::this_thread::get_id())
        wake.push_back(w->queue);
  }
  for (HWND h : touched) windowBackend().windowInvalidated(h);
  for (auto& q : wake) WakeQueue(*q);
}

}  // namespace

// Reading and clearing happen under one lock, so an invalidation from another thread falls either
// before, and is included, or after, and stays pending.
bool TakeUpdateRect(HWND hwnd, RECTL* rcl) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  RECTL none{0, 0, 0, 0};
  if (!w || !w->hasUpdate) {
    if (rcl) *rcl = none;
    return false;
  }
  if (rcl) *rcl = w->update;
  SetHasUpdate(*w, false);
  w->update = none;
  return true;
}

void NoteWindowGeometry(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
  std::lock_guard g(state().lock);
  if (Window* w = FindWindow(hwnd)) {
    w->x = x;
    w->y = y;
    w->cx = cx;
    w->cy = cy;
  }
}

void NoteWindowMinimized(HWND hwnd, bool minimized) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  // A repeated report must stop here, or a second "not minimized" would replace the current size
  // with the stored restore size.
  if (!w || w->minimized == minimized) return;
  w->minimized = minimized;
  if (minimized) {
    w->style |= WS_MINIMIZED;
  } else {
    w->style &= ~WS_MINIMIZED;
    // Restored by the user: it gets its restore size back.
    if (USHORT rcx = GetWord(*w, QWS_CXRESTORE)) w->cx = rcx;
    // Zero means that no height was stored, and the current one stays. The position is left alone.
    if (USHORT rcy = GetWord(*w, QWS_CYRESTORE)) w->cy = rcy;
  }
}

}  // namespace tw::core

using namespace tw::core;

// Updates the record under the lock and collects in "what" the changes the backend has to hear of;
// the notification, WM_SIZE and the invalidation follow once the lock is released, as they call
// out to other code.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  unsigned what = 0;
  LONG oldcx = 0, oldcy = 0, newcx = 0, newcy = 0;
  bool shown = false;
  {
    std::lock_guard g(state().lock);
    Window* w = FindWindow(hwnd);
    if (!w) return FALSE;
    oldcx = w->cx;
    oldcy = w->cy;
    if (fl & SWP_MOVE) {
      if (w->x != x || w->y != y) what |= tw::kChangeGeometry;
      w->x = x;
      w->y = y;
    }
    if (fl & SWP_SIZE) {
      if (w->cx != cx || w->cy != cy) what |= tw::kChangeGeometry;
      w->cx = cx;
      w->cy = cy;
      // A size given to a minimized window is the one it gets on restore.
      if (w->minimized) {
        SetWord(*w, QWS_CXRESTORE, static_cast<USHORT>(cx));
        SetWord(*w, QWS_CYRESTORE, static_cast<USHORT>(cy));
      }
    }
    if (fl & SWP_ZORDER) {
      if (std::vector<HWND>* sib = ChildList(w->parent)) {
        // The window leaves the list before the place is searched, so the position found is right
        // in the shortened list. Moving A behind B in A, B, C goes through B, C to B, A, C.
        sib->erase(std::remove(sib->begin(), sib->end(), hwnd), sib->end());
        if (hwndInsertBehind == HWND_BOTTOM) {
          sib->push_back(hwnd);
        } else {
          auto pos = std::find(sib->begin(), sib->end(), hwndInsertBehind);
          sib->insert(pos == sib->end() ? sib->begin() : pos + 1, hwnd);
        }
        what |= tw::kChangeZOrder;
      }
    }
    // Minimize wins over maximize, and maximize over restore, when several flags are given. Size
    // and position were applied above, so a size passed along with SWP_MINIMIZE becomes the
    // restore size.
    if (fl & SWP_MINIMIZE) {
      // A window already minimized keeps its stored values, which may hold a size given to it
      // since.
      if (!w->minimized) {
        // The size it gets back on restore, until the program says otherwise.
        SetWord(*w, QWS_CXRESTORE, static_cast<USHORT>(w->cx));
        SetWord(*w, QWS_CYRESTORE, static_cast<USHORT>(w->cy));
        SetWord(*w, QWS_XRESTORE, static_cast<USHORT>(w->x));
        SetWord(*w, QWS_YRESTORE, static_cast<USHORT>(w->y));
      }
      w->minimized = true;
      w->maximized = false;
      w->style = (w->style | WS_MINIMIZED) & ~WS_MAXIMIZED;
      what |= tw::kChangeMinMax;
    } else if (fl & SWP_MAXIMIZE) {
      w->maximized = true;
      w->minimized = false;
      w->style = (w->style | WS_MAXIMIZED) & ~WS_MINIMIZED;
      what |= tw::kChangeMinMax;
    } else if ((fl & SWP_RESTORE) && (w->minimized || w->maximized)) {
      if (w->minimized) {
        // As in NoteWindowMinimized, a stored 0 leaves the current size unchanged.
        if (USHORT rcx = GetWord(*w, QWS_CXRESTORE)) w->cx = rcx;
        if (USHORT rcy = GetWord(*w, QWS_CYRESTORE)) w->cy = rcy;
      }
      w->minimized = w->maximized = false;
      w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
      what |= tw::kChangeMinMax | tw::kChangeGeometry;
    }
    if ((fl & SWP_SHOW) && !(w->style & WS_VISIBLE)) {
      w->style |= WS_VISIBLE;
      what |= tw::kChangeVisible;
      shown = true;
    }
    if ((fl & SWP_HIDE) && (w->style & WS_VISIBLE)) {
      w->style &= ~WS_VISIBLE;
      what |= tw::kChangeVisible;
    }
    if (fl & SWP_ACTIVATE) {
      state().active = hwnd;
      // Reported on each request, even when the window is already the active one.
      what |= tw::kChangeActivate;
    }
    // Read after all steps, so a size that came back through SWP_RESTORE also leads to WM_SIZE.
    newcx = w->cx;
    newcy = w->cy;
  }
  if (what) tw::windowBackend().windowChanged(hwnd, what);
  // The first parameter carries the old width and height, the second the new ones, each as 16-bit
  // halves.
  if (newcx != oldcx || newcy != oldcy)
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(oldcx, oldcy), MPFROM2SHORT(newcx, newcy));
  // Only a window that was shown or grew in some direction needs painting. Going from 100x50 to
  // 80x60 invalidates it because of the height, going to 80x50 does not.
  if (!(fl & SWP_NOREDRAW) && (shown || newcx > oldcx || newcy > oldcy))
    WinInvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  if (!pswp) return FALSE;
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w) return FALSE;
  *pswp = SWP{};
  pswp->x = w->x;
  pswp->y = w->y;
  pswp->cx = w->cx;
  pswp->cy = w->cy;
  pswp->hwnd = hwnd;
  // Exactly one of SWP_SHOW and SWP_HIDE is set, from the window's own style without regard to its
  // parents.
  pswp->fl = (w->minimized ? SWP_MINIMIZE : 0) | (w->maximized ? SWP_MAXIMIZE : 0) |
             ((w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE);
  std::vector<HWND>* sib = ChildList(w->parent);
  if (sib) {
    auto it = std::find(sib->begin(), sib->end(), hwnd);
    // The sibling directly above, or HWND_TOP for the topmost window, in the form that
    // WinSetWindowPos accepts.
    pswp->hwndInsertBehind = (it == sib->begin() || it == sib->end()) ? HWND_TOP : *(it - 1);
  }
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  if (!prclDest) return FALSE;
  // The desktop has no record, so its size comes from the backend's system values.
  if (hwnd == HWND_DESKTOP) {
    *prclDest = RECTL{0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                      WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
    return TRUE;
  }
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w) return FALSE;
  *prclDest = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  // Going through WinSetWindowBits means that showing a window already shown neither notifies the
  // backend nor invalidates anything.
  return WinSetWindowBits(hwnd, QWL_STYLE, fShow ? WS_VISIBLE : 0, WS_VISIBLE);
}

BOOL WinIsWindowVisible(HWND hwnd) {
  return IsShowing(hwnd);
}

namespace {

// The frames inside top-level windows (the pages of a notebook) around hwnd,
// innermost first.
std::vector<HWND> ChildFrames(HWND hwnd) {
  std::vector<HWND> frames;
  std::lock_guard g(state().lock);
  // The walk begins with hwnd itself, so a frame that has the focus counts as being around it.
  // Handle 0 gives an empty list.
  for (Window* w = FindWindow(hwnd); w; w = FindWindow(w->parent))
    if (w->className == WC_FRAME && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT)
      frames.push_back(w->hwnd);
  return frames;
}

// Moves the focus record to hwnd. A frame inside another window is active
// while the focus is inside it: the ones the focus left get WM_ACTIVATE
// FALSE, innermost first, then the ones it entered get TRUE, outermost first.
bool MoveFocus(HWND hwnd) {
  HWND old;
  {
    std::lock_guard g(state().lock);
    if (hwnd && !FindWindow(hwnd)) return false;
    old = state().focus;
    // Nothing is sent when the focus stays where it is, so a NoteFocus for a window that
    // WinSetFocus has already recorded does not repeat the messages.
    if (old == hwnd) return true;
    // Recorded before any message goes out, so a WM_ACTIVATE handler that calls WinQueryFocus sees
    // the new window.
    state().focus = hwnd;
  }
  // Frames in both lists contain the old and the new focus and get no message. If the focus moves
  // from page P1 to page P2 inside a common inner frame F, only P1 and P2 are told.
  std::vector<HWND> left = ChildFrames(old), entered = ChildFrames(hwnd);
  auto in = [](const std::vector<HWND>& v, HWND h) {
    return std::find(v.begin(), v.end(), h) != v.end();
  };
  for (HWND f : left)
    if (!in(entered, f)) WinSendMsg(f, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(f));
  for (auto it = entered.rbegin(); it != entered.rend(); ++it)
    if (!in(left, *it)) WinSendMsg(*it, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(*it));
  return true;
}

}  // namespace

void tw::core::NoteFocus(HWND hwnd) {
  // The backend is not notified here, as the change came from the toolkit; WinSetFocus does notify
  // it.
  MoveFocus(hwnd);
}

BOOL WinSetFocus(HWND, HWND hwndNewFocus) {
  bool own;
  {
    std::lock_guard g(state().lock);
    // Handle 0 takes the local path too, and clears the focus.
    own = !hwndNewFocus || FindWindow(hwndNewFocus);
  }
  // Another program's window from the window list: the desktop raises it.
  if (!own) return tw::core::ActivateDesktopWindow(hwndNewFocus) ? TRUE : FALSE;
  MoveFocus(hwndNewFocus);
  tw::windowBackend().focusChanged(hwndNewFocus);
  return TRUE;
}

HWND WinQueryFocus(HWND) {
  std::lock_guard g(state().lock);
  return state().focus;
}

HWND WinQueryActiveWindow(HWND) {
  std::lock_guard g(state().lock);
  return state().active;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
  // Offsets of each window from the desktop's origin.
  auto origin = [](HWND h, POINTL* o) {
    o->x = o->y = 0;
    // Adds up positions to the top; the desktop has no record and so yields 0, 0. The lambda
    // relies on the caller to hold the lock.
    for (Window* w = FindWindow(h); w; w = FindWindow(w->parent)) {
      o->x += w->x;
      o->y += w->y;
    }
  };
  std::lock_guard g(state().lock);
  if ((hwndFrom != HWND_DESKTOP && !FindWindow(hwndFrom)) ||
      (hwndTo != HWND_DESKTOP && !FindWindow(hwndTo)))
    return FALSE;
  POINTL a, b;
  origin(hwndFrom, &a);
  origin(hwndTo, &b);
  for (LONG i = 0; i < cwpt; ++i) {
    // With the source at 100,50 in a top-level window at 10,10, its origin is 110,60, and its
    // point 5,5 becomes 115,65 on the desktop.
    prgptl[i].x += a.x - b.x;
    prgptl[i].y += a.y - b.y;
  }
  return TRUE;
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
  return tw::windowBackend().sysValue(iSysValue);
}

BOOL WinQueryPointerPos(HWND, PPOINTL pptl) {
  return pptl && tw::windowBackend().pointerPos(pptl);
}

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  std::vector<HWND> touched;
  {
    std::lock_guard g(state().lock);
    Window* w = FindWindow(hwnd);
    if (!w) return FALSE;
    InvalidateLocked(*w, prcl, fIncludeChildren, touched);
  }
  // Called after the lock is released, because Notify takes it itself and then calls the backend.
  Notify(touched);
  return TRUE;
}

BOOL WinInvalidateRegion(HWND hwnd, HRGN, BOOL fIncludeChildren) {
  // Regions are kept as their bounding rectangles; a null region is the window.
  return WinInvalidateRect(hwnd, nullptr, fIncludeChildren);
}

BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w) return FALSE;
  // A work list replaces recursion; the pointers in it stay valid because the lock is held
  // throughout.
  std::vector<Window*> todo{w};
  while (!todo.empty()) {
    Window* c = todo.back();
    todo.pop_back();
    // A window keeps just one rectangle, so it is cleared only if prcl covers it entirely. With an
    // update range of 0 to 100, validating 0 to 50 leaves all of it invalid.
    if (!prcl || (prcl->xLeft <= c->update.xLeft && prcl->yBottom <= c->update.yBottom &&
                  prcl->xRight >= c->update.xRight && prcl->yTop >= c->update.yTop)) {
      SetHasUpdate(*c, false);
      c->update = RECTL{0, 0, 0, 0};
    }
    // Children are visited only when the whole window is validated; a given rectangle is in the
    // coordinates of hwnd and is not converted for them.
    if (fIncludeChildren && !prcl)
      for (HWND h : c->children)
        if (Window* cc = FindWindow(h)) todo.push_back(cc);
  }
  return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w) return FALSE;
  // Unlike TakeUpdateRect this leaves the window invalid, so it can be asked repeatedly.
  if (prcl) *prcl = w->hasUpdate ? w->update : RECTL{0, 0, 0, 0};
  return w->hasUpdate;
}

BOOL WinQueryScreenRect(PRECTL prclWindow, PRECTL prclScreen) {
  if (!prclWindow || !prclScreen) return FALSE;
  *prclScreen = tw::windowBackend().screenRect(*prclWindow);
  return TRUE;
}
