// Buttons (WC_BUTTON): push buttons, check boxes and radio buttons, their
// check states and clicks. The toolkit shows them; clicks come back here.
#include <mutex>
#include <unordered_map>

#include "platform/core/ctlimpl.h"
#include "platform/core/wincore.h"

namespace tw::core {
namespace {

// Keeps the check and hilite state of button windows in one table keyed by handle, guarded by
// g_lock, and turns clicks into state changes and messages to the owner. ButtonProc adds the entry
// at WM_CREATE and erases it at WM_DESTROY; in between, BM_ messages and ButtonUserClick work on
// it. The button's kind is read from the window style at each click, so it is not stored here.
struct ButtonData {
  USHORT check = 0;
  bool hilite = false;
};

std::mutex g_lock;
std::unordered_map<HWND, ButtonData> g_buttons;

ULONG Kind(ULONG style) {
  return style & BS_PRIMARYSTYLES;
}
bool IsRadio(ULONG style) {
  return Kind(style) == BS_RADIOBUTTON || Kind(style) == BS_AUTORADIOBUTTON;
}

// Returns the previous state, or 0 for a handle without an entry. The view is told after the inner
// block has released g_lock, and only when the state really changed.
USHORT SetCheck(HWND hwnd, USHORT state) {
  USHORT old;
  {
    std::lock_guard g(g_lock);
    auto it = g_buttons.find(hwnd);
    if (it == g_buttons.end()) return 0;
    old = it->second.check;
    it->second.check = state;
  }
  if (old != state) View().contentChanged(hwnd);
  return old;
}

// The radio buttons of hwnd's group, in order: the siblings from the nearest
// one at or before hwnd with WS_GROUP up to the next one with WS_GROUP.
std::vector<HWND> RadioGroup(HWND hwnd) {
  std::vector<HWND> sib = QueryChildren(WinQueryWindow(hwnd, QW_PARENT));
  size_t at = 0;
  while (at < sib.size() && sib[at] != hwnd) ++at;
  // Not among its parent's children: the button counts as a group of its own.
  if (at == sib.size()) return {hwnd};
  size_t first = at;
  while (first > 0 && !(WinQueryWindowULong(sib[first], QWL_STYLE) & WS_GROUP)) --first;
  std::vector<HWND> group;
  // With siblings A (WS_GROUP), B, C, D (WS_GROUP) and hwnd = C, first is 0 and the loop stops at
  // D, giving A, B, C.
  for (size_t i = first; i < sib.size(); ++i) {
    WindowInfo info;
    if (!QueryWindowInfo(sib[i], &info)) continue;
    if (i > first && (info.style & WS_GROUP)) break;
    if (info.className == WC_BUTTON && IsRadio(info.style)) group.push_back(sib[i]);
  }
  return group;
}

}  // namespace

std::vector<HWND> RadioGroupOf(HWND hwnd) {
  return RadioGroup(hwnd);
}

USHORT ButtonCheckState(HWND hwnd) {
  std::lock_guard g(g_lock);
  auto it = g_buttons.find(hwnd);
  return it == g_buttons.end() ? 0 : it->second.check;
}

void ButtonUserClick(HWND hwnd) {
  WindowInfo info;
  if (!QueryWindowInfo(hwnd, &info) || (info.style & WS_DISABLED)) return;
  USHORT id = static_cast<USHORT>(info.id);
  switch (Kind(info.style)) {
    case BS_PUSHBUTTON:
    case BS_USERBUTTON:
      if (HWND owner = OwnerOf(hwnd))
        WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
      return;
    case BS_AUTOCHECKBOX: SetCheck(hwnd, ButtonCheckState(hwnd) ? 0 : 1); break;
    // Cycles 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: SetCheck(hwnd, (ButtonCheckState(hwnd) + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      // The others are cleared before hwnd is set, so the group does not show two checked buttons
      // in between.
      for (HWND other : RadioGroup(hwnd))
        if (other != hwnd && Kind(WinQueryWindowULong(other, QWL_STYLE)) == BS_AUTORADIOBUTTON)
          SetCheck(other, 0);
      SetCheck(hwnd, 1);
      break;
    // Kinds without automatic behaviour keep their check state; the owner gets the click and sets
    // it with BM_SETCHECK.
    default: break;
  }
  NotifyOwner(hwnd, BN_CLICKED);
}

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      std::lock_guard g(g_lock);
      g_buttons[hwnd] = ButtonData{};
      return nullptr;
    }
    case WM_DESTROY: {
      std::lock_guard g(g_lock);
      g_buttons.erase(hwnd);
      ForgetPresParams(hwnd);
      return nullptr;
    }
    case BM_SETCHECK: return MRFROMSHORT(SetCheck(hwnd, SHORT1FROMMP(mp1)));
    case BM_QUERYCHECK: return MRFROMSHORT(ButtonCheckState(hwnd));
    // The zero-based place of the first checked button within the group, or -1 when none is
    // checked.
    case BM_QUERYCHECKINDEX: {
      SHORT index = 0;
      for (HWND h : RadioGroup(hwnd)) {
        if (ButtonCheckState(h)) return MRFROMSHORT(index);
        ++index;
      }
      return MRFROMSHORT(-1);
    }
    case BM_CLICK: ButtonUserClick(hwnd); return nullptr;
    case BM_SETHILITE: {
      std::lock_guard g(g_lock);
      bool old = g_buttons[hwnd].hilite;
      g_buttons[hwnd].hilite = SHORT1FROMMP(mp1) != 0;
      return MRFROMSHORT(old);
    }
    case BM_QUERYHILITE: {
      std::lock_guard g(g_lock);
      return MRFROMSHORT(g_buttons[hwnd].hilite);
    }
    case BM_SETDEFAULT:
      WinSetWindowBits(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? BS_DEFAULT : 0, BS_DEFAULT);
      return MRFROMSHORT(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace tw::core
