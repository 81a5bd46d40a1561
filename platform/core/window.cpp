// Window classes and windows: the handle table, parents, owners, z-order,
// ids, styles, window words, texts and subclassing.
#include <algorithm>
#include <cstring>

#include "platform/core/state.h"
#include "platform/dos/process.h"

namespace tw::core {
namespace {

// Built-in controls keep their frame words (restore size and position) here.
constexpr ULONG kBuiltinWords = 32;

// The top byte of every window handle names its process, so that a handle
// found in shared memory leads to the right process. Tags must differ between
// the live processes of the user: each holds the lock of its tag in the
// runtime directory. Without a usable one the tag comes from the pid alone.
ULONG MakeTag() {
  // The multiplication wraps at 32 bits and spreads neighbouring pids over the top byte. Pid 1
  // gives 0x9E3779B1, whose top byte is 158, so the tag is 159; pid 2 gives 61.
  ULONG h = static_cast<ULONG>(tw::dos::CurrentProcessId()) * 2654435761u;
  // The result lies in 1 to 255, so the tag fits the top byte of a handle and is never 0. Top
  // bytes 0 and 255 both lead to tag 1.
  ULONG first = (h >> 24) % 255 + 1;
  ULONG held = tw::dos::HoldProcessTag(first);
  return held ? held : first;
}

}  // namespace

State& state() {
  static State* s = new State;  // never destroyed: threads may outlive exit
  return *s;
}

ULONG ProcessHandleTag() {
  // Computed once: the tag must not change while handles that carry it are in use.
  static const ULONG tag = MakeTag();
  return tag;
}

// Joins the process tag and a 24-bit counter; with tag 0x9F and counter 0x10 the handle is
// 0x9F000010. WinCreateWindow calls it with the state lock held, which protects the counter.
ULONG NewHandle() {
  ULONG n = state().nextHandle++ & 0x00FFFFFF;
  // Counter values below 0x10 are not given out, neither at the start nor after the 24 bits wrap
  // around.
  if (n < 0x10) {
    state().nextHandle = 0x10;
    n = state().nextHandle++;
  }
  return (ProcessHandleTag() << 24) | n;
}

// The caller holds the state lock. The pointer belongs to the table and may dangle once the lock
// is released, because WinDestroyWindow can then remove the window.
Window* FindWindow(HWND hwnd) {
  auto it = state().windows.find(hwnd);
  if (it == state().windows.end()) return nullptr;
  return it->second.get();
}

// The list runs from the top of the z-order to the bottom. The desktop and the object window have
// no Window record, so their lists are kept apart; null means an unknown parent. The caller holds
// the state lock here too.
std::vector<HWND>* ChildList(HWND parent) {
  if (parent == HWND_DESKTOP) return &state().desktopChildren;
  if (parent == HWND_OBJECT) return &state().objectChildren;
  Window* w = FindWindow(parent);
  return w ? &w->children : nullptr;
}

bool QueryWindowInfo(HWND hwnd, WindowInfo* info) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w || !info) return false;
  info->hwnd = hwnd;
  info->className = w->className;
  info->classStyle = w->classStyle;
  info->style = w->style;
  info->id = w->id;
  info->parent = w->parent;
  info->owner = w->owner;
  info->x = w->x;
  info->y = w->y;
  info->cx = w->cx;
  info->cy = w->cy;
  info->minimized = w->minimized;
  info->maximized = w->maximized;
  info->text = w->text;
  info->ownThread = w->queue && w->queue->thread == std::this_thread::get_id();
  return true;
}

std::vector<HWND> QueryChildren(HWND hwnd) {
  std::lock_guard g(state().lock);
  std::vector<HWND>* list = ChildList(hwnd);
  return list ? *list : std::vector<HWND>{};
}

bool IsShowing(HWND hwnd) {
  std::lock_guard g(state().lock);
  for (Window* w = FindWindow(hwnd); w; w = FindWindow(w->parent))
    if (!(w->style & WS_VISIBLE)) return false;
  // The walk ends at the first parent without a record, which is how the desktop stops it. An
  // unknown handle never enters the loop, so it has to be told apart here.
  return FindWindow(hwnd) != nullptr;
}

MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP proc = nullptr;
  {
    // Only the procedure's address is fetched under the lock. The call itself runs without it, as
    // the procedure may run for long and call back into functions that take the lock.
    std::lock_guard g(state().lock);
    if (Window* w = FindWindow(hwnd)) proc = w->proc;
  }
  return proc ? proc(hwnd, msg, mp1, mp2) : nullptr;
}

void NoteWindowText(HWND hwnd, const std::string& text) {
  std::lock_guard g(state().lock);
  if (Window* w = FindWindow(hwnd)) w->text = text;
}

}  // namespace tw::core

using namespace tw::core;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  if (!pszClassName || !*pszClassName) return FALSE;
  std::lock_guard g(state().lock);
  // Registering a name again overwrites its class. Windows that already exist keep the old
  // procedure and style, because WinCreateWindow copies both into the window.
  ClassRec& c = state().classes[pszClassName];
  c.name = pszClassName;
  c.proc = pfnWndProc ? pfnWndProc : WinDefWindowProc;
  c.style = flStyle;
  c.cbWords = cbWindowData;
  return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams) {
  if (!pszClass) return 0;
  if (!hwndParent) hwndParent = HWND_DESKTOP;
  // The window will belong to the calling thread's queue; WinDestroyWindow refuses a call from a
  // thread with another one.
  auto q = CurrentQueue(true);
  bool reachable;
  {
    std::lock_guard g(state().lock);
    reachable = state().guiQueue != nullptr;
  }
  // Other copies of the program reach this process's windows from its first
  // window on (once there is a GUI thread), before the handle is known.
  if (reachable) StartWindowChannel();
  HWND hwnd = 0;
  {
    std::lock_guard g(state().lock);
    // An unknown parent is refused before anything is allocated or a handle is used up.
    std::vector<HWND>* siblings = ChildList(hwndParent);
    if (!siblings) return 0;
    ClassRec cls;
    auto it = state().classes.find(pszClass);
    if (it != state().classes.end()) {
      cls = it->second;
    } else if (pszClass[0] == '#') {
      // A built-in class no backend provides: a plain window serves.
      cls.name = pszClass;
      cls.proc = WinDefWindowProc;
    } else {
      return 0;
    }
    auto w = std::make_unique<Window>();
    hwnd = NewHandle();
    w->hwnd = hwnd;
    w->className = cls.name;
    w->classStyle = cls.style;
    w->proc = cls.proc;
    // Just these bits of the class style pass into the window style; the full class style stays
    // available in classStyle.
    w->style = flStyle | (cls.style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_PARENTCLIP |
                                       CS_SAVEBITS | CS_SYNCPAINT));
    w->id = id;
    w->parent = hwndParent;
    // The desktop and the object window do not count as owners and are recorded as 0.
    w->owner = (hwndOwner == HWND_DESKTOP || hwndOwner == HWND_OBJECT) ? 0 : hwndOwner;
    w->x = x;
    w->y = y;
    w->cx = cx;
    w->cy = cy;
    w->text = pszName ? pszName : "";
    // The window words are bytes and start as zero. A class whose name begins with '#' gets at
    // least kBuiltinWords of them: 4 requested become 32, while 40 stay 40.
    w->words.assign(std::max(cls.cbWords, pszClass[0] == '#' ? kBuiltinWords : 0u), 0);
    w->queue = q;
    // pCtlData may be read as FRAMECDATA for the frame class only; for other classes its layout is
    // different or unknown.
    if (hwndParent == HWND_DESKTOP && pCtlData && strcmp(pszClass, WC_FRAME) == 0)
      w->taskList = (static_cast<const FRAMECDATA*>(pCtlData)->flCreateFlags & FCF_TASKLIST) != 0;
    if (hwndInsertBehind == HWND_BOTTOM) {
      siblings->push_back(hwnd);
    } else {
      // The front of the list is the top. With siblings A, B, C, inserting behind A gives A, new,
      // B, C. A handle that is not among the siblings, such as HWND_TOP, puts the window in front.
      auto pos = std::find(siblings->begin(), siblings->end(), hwndInsertBehind);
      siblings->insert(pos == siblings->end() ? siblings->begin() : pos + 1, hwnd);
    }
    // The record must be in the table before the backend and WM_CREATE are called, since both get
    // only the handle and look the window up by it.
    state().windows[hwnd] = std::move(w);
  }
  tw::windowBackend().windowCreated(hwnd);
  CREATESTRUCT cs{pPresParams, pCtlData, id,      hwndInsertBehind, hwndOwner, cy,        cx,
                  y,           x,        flStyle, pszName,          pszClass,  hwndParent};
  // A nonzero answer to WM_CREATE refuses the window. It is then destroyed in the usual way, so
  // its procedure also receives WM_DESTROY.
  MRESULT failed = WinSendMsg(hwnd, WM_CREATE, pCtlData, &cs);
  if (failed) {
    WinDestroyWindow(hwnd);
    return 0;
  }
  // The procedure may have destroyed the window while handling WM_CREATE, so the handle is checked
  // again here and before it is returned.
  if (WinIsWindow(0, hwnd) && (flStyle & WS_VISIBLE)) WinInvalidateRect(hwnd, nullptr, FALSE);
  return WinIsWindow(0, hwnd) ? hwnd : 0;
}

BOOL WinDestroyWindow(HWND hwnd) {
  std::vector<HWND> children;
  {
    std::lock_guard g(state().lock);
    Window* w = FindWindow(hwnd);
    if (!w || w->queue != CurrentQueue()) return FALSE;
    // A copy is needed: each child's destruction removes it from the parent's own list, which
    // would upset a loop over that list.
    children = w->children;
  }
  // The parent hears WM_DESTROY before its children do, while they and its own record still exist.
  // The backend is told after the children are gone, and the record is removed last.
  WinSendMsg(hwnd, WM_DESTROY, nullptr, nullptr);
  for (HWND c : children) WinDestroyWindow(c);
  tw::windowBackend().windowDestroyed(hwnd);
  // Declared outside the locked block so that the Window is freed only after the lock has been
  // released.
  std::unique_ptr<Window> dead;
  std::shared_ptr<Queue> q;
  {
    std::lock_guard g(state().lock);
    auto it = state().windows.find(hwnd);
    // The handlers called above ran without the lock, so the window may already have been removed;
    // that counts as success.
    if (it == state().windows.end()) return TRUE;
    dead = std::move(it->second);
    SetHasUpdate(*dead, false);
    state().windows.erase(it);
    if (std::vector<HWND>* sib = ChildList(dead->parent))
      sib->erase(std::remove(sib->begin(), sib->end(), hwnd), sib->end());
    if (state().focus == hwnd) state().focus = 0;
    if (state().active == hwnd) state().active = 0;
    // Windows it owned lose their owner.
    for (auto& [h, other] : state().windows)
      if (other->owner == hwnd) other->owner = 0;
    q = dead->queue;
  }
  // The queue's own mutex is taken after the state lock is released. Timers have to go with the
  // window, or they would keep firing for a handle that no longer exists.
  if (q) {
    std::lock_guard g(q->m);
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(),
                                   [&](const Timer& t) { return t.hwnd == hwnd; }),
                    q->timers.end());
    // Posted messages for it are dropped when they come up (no window).
  }
  return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) {
  std::lock_guard g(state().lock);
  return FindWindow(hwnd) != nullptr;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  std::lock_guard g(state().lock);
  std::vector<HWND>* list = ChildList(hwndParent ? hwndParent : HWND_DESKTOP);
  if (!list) return 0;
  // Searches direct children from the top down, so among children with the same id the topmost one
  // is found.
  for (HWND h : *list)
    if (Window* w = FindWindow(h); w && w->id == id) return h;
  return 0;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  std::lock_guard g(state().lock);
  // These two ask about the children of hwnd, the others about hwnd itself. They come before the
  // lookup because the desktop has children but no record.
  if (cmd == QW_TOP || cmd == QW_BOTTOM) {
    std::vector<HWND>* list = ChildList(hwnd);
    if (!list || list->empty()) return 0;
    return cmd == QW_TOP ? list->front() : list->back();
  }
  Window* w = FindWindow(hwnd);
  if (!w) return 0;
  switch (cmd) {
    case QW_PARENT: return w->parent;
    case QW_OWNER: return w->owner;
    case QW_FRAMEOWNER: return w->owner;
    case QW_NEXT:
    case QW_PREV: {
      std::vector<HWND>* list = ChildList(w->parent);
      if (!list) return 0;
      auto it = std::find(list->begin(), list->end(), hwnd);
      if (it == list->end()) return 0;
      // Next means one step down the z-order and previous one step up; at either end the answer is
      // 0.
      if (cmd == QW_NEXT) return (it + 1 == list->end()) ? 0 : *(it + 1);
      return it == list->begin() ? 0 : *(it - 1);
    }
    default: return 0;
  }
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL) {
  {
    std::lock_guard g(state().lock);
    Window* w = FindWindow(hwnd);
    std::vector<HWND>* to = ChildList(hwndNewParent);
    if (!w || !to) return FALSE;
    // The new list was looked up before the window leaves the old one. Both may be the same list,
    // in which case the window simply moves to the top. Its x and y are kept and from now on count
    // from the new parent's origin.
    if (std::vector<HWND>* from = ChildList(w->parent))
      from->erase(std::remove(from->begin(), from->end(), hwnd), from->end());
    to->insert(to->begin(), hwnd);
    w->parent = hwndNewParent;
  }
  tw::windowBackend().windowChanged(hwnd, tw::kChangeParent);
  return TRUE;
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w) return FALSE;
  w->owner = hwndNewOwner;
  return TRUE;
}

BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
  if (index != QWL_STYLE) {
    ULONG v = WinQueryWindowULong(hwnd, index);
    return WinSetWindowULong(hwnd, index, (v & ~flMask) | (flData & flMask));
  }
  ULONG changed;
  {
    std::lock_guard g(state().lock);
    Window* w = FindWindow(hwnd);
    if (!w) return FALSE;
    ULONG old = w->style;
    // Bits outside the mask keep their value. Old 1100 with mask 0110 and data 0010 (binary) gives
    // 1010, and the exclusive or below yields 0110 as the bits that changed.
    w->style = (old & ~flMask) | (flData & flMask);
    changed = old ^ w->style;
  }
  unsigned what = 0;
  if (changed & WS_VISIBLE) what |= tw::kChangeVisible;
  if (changed & WS_DISABLED) what |= tw::kChangeEnable;
  if (changed & ~(WS_VISIBLE | WS_DISABLED)) what |= tw::kChangeStyle;
  // The backend hears only of bits that really flipped, so setting a style to the value it has
  // costs no notification.
  if (what) tw::windowBackend().windowChanged(hwnd, what);
  if ((changed & WS_VISIBLE) && (flData & WS_VISIBLE)) WinInvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w) return 0;
  if (index == QWL_STYLE) return w->style;
  if (index == QWS_ID) return w->id;
  // The whole value must fit: with 32 bytes of words, 28 is the last valid index for a ULONG. The
  // style and the id are handled first, as they are not stored in the words.
  if (index < 0 || static_cast<size_t>(index) + 4 > w->words.size()) return 0;
  ULONG v;
  // Copied byte by byte because the index is a byte offset and need not be aligned.
  memcpy(&v, w->words.data() + index, 4);
  return v;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  // Has to come before the lock is taken: WinSetWindowBits locks for itself and then calls the
  // backend.
  if (index == QWL_STYLE) return WinSetWindowBits(hwnd, QWL_STYLE, ul, 0xFFFFFFFFu);
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w) return FALSE;
  if (index == QWS_ID) {
    w->id = ul;
    return TRUE;
  }
  if (index < 0 || static_cast<size_t>(index) + 4 > w->words.size()) return FALSE;
  memcpy(w->words.data() + index, &ul, 4);
  return TRUE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w) return 0;
  // Only the low 16 bits of the id are returned, so 0x12345 reads as 0x2345.
  if (index == QWS_ID) return static_cast<USHORT>(w->id);
  if (index < 0 || static_cast<size_t>(index) + 2 > w->words.size()) return 0;
  USHORT v;
  memcpy(&v, w->words.data() + index, 2);
  return v;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w) return FALSE;
  if (index == QWS_ID) {
    w->id = us;
    return TRUE;
  }
  if (index < 0 || static_cast<size_t>(index) + 2 > w->words.size()) return FALSE;
  memcpy(w->words.data() + index, &us, 2);
  return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  // A pointer takes sizeof(PVOID) bytes, which is 8 on a 64-bit host; the class must reserve that
  // much, and a value stored within those bytes overwrites part of the pointer.
  if (!w || index < 0 || static_cast<size_t>(index) + sizeof(PVOID) > w->words.size())
    return nullptr;
  PVOID p;
  memcpy(&p, w->words.data() + index, sizeof p);
  return p;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w || index < 0 || static_cast<size_t>(index) + sizeof(PVOID) > w->words.size()) return FALSE;
  memcpy(w->words.data() + index, &p, sizeof p);
  return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!pchBuffer || cchBufferMax <= 0) return 0;
  // The buffer is emptied before the window is checked, so the caller gets a valid string even for
  // an unknown handle.
  pchBuffer[0] = 0;
  if (!w) return 0;
  // One byte is kept for the terminator: a buffer of 5 receives "Wind" from "Window", and 4 is
  // returned.
  size_t n = std::min(w->text.size(), static_cast<size_t>(cchBufferMax - 1));
  memcpy(pchBuffer, w->text.data(), n);
  pchBuffer[n] = 0;
  return static_cast<LONG>(n);
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  return w ? static_cast<LONG>(w->text.size()) : 0;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  {
    std::lock_guard g(state().lock);
    Window* w = FindWindow(hwnd);
    if (!w) return FALSE;
    w->text = pszText ? pszText : "";
  }
  tw::windowBackend().windowChanged(hwnd, tw::kChangeText);
  return TRUE;
}

LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w || !pch || cchMax <= 0) return 0;
  size_t n = std::min(w->className.size(), static_cast<size_t>(cchMax - 1));
  memcpy(pch, w->className.data(), n);
  pch[n] = 0;
  return static_cast<LONG>(n);
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  if (!w || !pfnwp) return nullptr;
  // The caller needs the old procedure to pass on messages it does not handle. CallWindowProc
  // reads the new one from the next message on.
  PFNWP old = w->proc;
  w->proc = pfnwp;
  return old;
}

BOOL WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid) {
  {
    std::lock_guard g(state().lock);
    if (FindWindow(hwnd)) {
      if (ppid) *ppid = tw::dos::CurrentProcessId();
      // Windows of this process are reported with thread 1, whichever thread created them.
      if (ptid) *ptid = 1;
      return TRUE;
    }
  }
  PID pid = 0;
  TID tid = 0;
  // The other process is asked only after the state lock has been released, so a slow answer does
  // not block this process's windows.
  if (!RemoteQueryProcess(hwnd, &pid, &tid)) return FALSE;
  if (ppid) *ppid = pid;
  if (ptid) *ptid = tid;
  return TRUE;
}

HAB WinQueryAnchorBlock(HWND hwnd) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  return w && w->queue ? w->queue->hab : 0;
}

ULONG WinGetLastError(HAB) {
  return 0;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  return WinSetWindowBits(hwnd, QWL_STYLE, fEnable ? 0 : WS_DISABLED, WS_DISABLED);
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  // Looks at the window's own bit only; a disabled parent does not count, whereas
  // WinIsWindowVisible does take the ancestors into account.
  return w && !(w->style & WS_DISABLED);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM, MPARAM) {
  switch (msg) {
    // Without validation the update rectangle would remain, and the window would still be due for
    // painting.
    case WM_PAINT: WinValidateRect(hwnd, nullptr, FALSE); return nullptr;
    case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr); return nullptr;
    // For WM_CREATE this null means that the window is accepted.
    default: return nullptr;
  }
}
