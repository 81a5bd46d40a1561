// The keyboard in dialogs: Tab and Shift+Tab through the tab stops, the
// arrows inside a group of radio buttons, Escape as the cancel command,
// Enter for the focused or the default push button. Space and typing belong
// to the focused control itself.
#include <algorithm>

#include "platform/core/ctlimpl.h"
#include "platform/core/wincore.h"

namespace tw::core {
namespace {

bool IsRadio(const WindowInfo& info) {
  ULONG kind = info.style & BS_PRIMARYSTYLES;
  return info.className == WC_BUTTON && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

bool Usable(HWND hwnd) {
  return IsShowing(hwnd) && WinIsWindowEnabled(hwnd);
}

// The button of a radio group the Tab key stops at: the checked one, or the
// first that can take the focus.
HWND GroupStop(const std::vector<HWND>& group) {
  HWND first = 0;
  for (HWND h : group) {
    if (!Usable(h)) continue;
    if (ButtonCheckState(h)) return h;
    if (!first) first = h;
  }
  return first;
}

// The tab stops under hwnd in z-order from the top (template order), the
// windows inside frames and notebooks included.
void CollectStops(HWND hwnd, std::vector<HWND>* stops) {
  for (HWND child : QueryChildren(hwnd)) {
    WindowInfo info;
    if (!QueryWindowInfo(child, &info) || !Usable(child)) continue;
    if (IsRadio(info)) {
      std::vector<HWND> group = RadioGroupOf(child);
      bool tabbed = std::any_of(group.begin(), group.end(), [](HWND h) {
        return WinQueryWindowULong(h, QWL_STYLE) & WS_TABSTOP;
      });
      if (tabbed && !group.empty() && group.front() == child)
        if (HWND stop = GroupStop(group)) stops->push_back(stop);
      continue;
    }
    if (info.style & WS_TABSTOP) stops->push_back(child);
    CollectStops(child, stops);
  }
}

HWND TopLevel(HWND hwnd) {
  HWND top = 0;
  for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT; h = WinQueryWindow(h, QW_PARENT))
    top = h;
  return top;
}

bool MoveTab(HWND focus, bool back) {
  HWND top = TopLevel(focus);
  if (!top || !IsDialog(top)) return false;
  std::vector<HWND> stops;
  CollectStops(top, &stops);
  if (stops.empty()) return true;
  // A radio button of a group counts as the group's stop.
  HWND at = focus;
  WindowInfo info;
  if (QueryWindowInfo(focus, &info) && IsRadio(info))
    for (HWND h : RadioGroupOf(focus))
      if (std::find(stops.begin(), stops.end(), h) != stops.end()) at = h;
  auto it = std::find(stops.begin(), stops.end(), at);
  size_t n = stops.size(), next;
  if (it == stops.end())
    next = back ? n - 1 : 0;
  else
    next = (static_cast<size_t>(it - stops.begin()) + (back ? n - 1 : 1)) % n;
  WinSetFocus(HWND_DESKTOP, stops[next]);
  return true;
}

bool MoveInGroup(HWND focus, bool back) {
  WindowInfo info;
  if (!QueryWindowInfo(focus, &info) || !IsRadio(info)) return false;
  std::vector<HWND> group = RadioGroupOf(focus);
  auto it = std::find(group.begin(), group.end(), focus);
  if (it == group.end()) return false;
  size_t n = group.size(), i = static_cast<size_t>(it - group.begin());
  for (size_t step = 1; step < n; ++step) {
    HWND h = group[(i + (back ? n - step : step)) % n];
    if (!Usable(h)) continue;
    WinSetFocus(HWND_DESKTOP, h);
    if ((WinQueryWindowULong(h, QWL_STYLE) & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON)
      ButtonUserClick(h);
    break;
  }
  return true;
}

bool Cancel(HWND focus) {
  for (HWND h = focus; h && h != HWND_DESKTOP && h != HWND_OBJECT; h = WinQueryWindow(h, QW_PARENT))
    if (IsDialog(h)) {
      WinPostMsg(h, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
      return true;
    }
  return false;
}

bool IsPushButton(HWND hwnd) {
  WindowInfo info;
  return QueryWindowInfo(hwnd, &info) && info.className == WC_BUTTON &&
         (info.style & BS_PRIMARYSTYLES) == BS_PUSHBUTTON;
}

HWND DefaultButton(HWND hwnd) {
  for (HWND child : QueryChildren(hwnd)) {
    if (!Usable(child)) continue;
    if (IsPushButton(child) && (WinQueryWindowULong(child, QWL_STYLE) & BS_DEFAULT)) return child;
    if (IsDialog(child)) continue;  // a page's buttons are its own
    if (HWND inner = DefaultButton(child)) return inner;
  }
  return 0;
}

bool Enter(HWND focus) {
  HWND dlg = focus;
  while (dlg && dlg != HWND_DESKTOP && dlg != HWND_OBJECT && !IsDialog(dlg))
    dlg = WinQueryWindow(dlg, QW_PARENT);
  if (!dlg || dlg == HWND_DESKTOP || dlg == HWND_OBJECT) return false;
  if (IsPushButton(focus)) {
    if (Usable(focus)) ButtonUserClick(focus);
    return true;
  }
  WindowInfo info;
  if (!QueryWindowInfo(focus, &info) || info.className == WC_LISTBOX ||
      info.className == WC_CONTAINER)
    return false;
  HWND def = DefaultButton(dlg);
  if (!def) return false;
  ButtonUserClick(def);
  return true;
}

}  // namespace

bool DialogUserKey(HWND hwndFocus, DialogKey key) {
  if (!WinIsWindow(0, hwndFocus)) return false;
  switch (key) {
    case DialogKey::kTab: return MoveTab(hwndFocus, false);
    case DialogKey::kBackTab: return MoveTab(hwndFocus, true);
    case DialogKey::kUp:
    case DialogKey::kLeft: return MoveInGroup(hwndFocus, true);
    case DialogKey::kDown:
    case DialogKey::kRight: return MoveInGroup(hwndFocus, false);
    case DialogKey::kEscape: return Cancel(hwndFocus);
    case DialogKey::kEnter: return Enter(hwndFocus);
  }
  return false;
}

}  // namespace tw::core
