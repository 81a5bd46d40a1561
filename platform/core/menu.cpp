// Menus (WC_MENU): items loaded from the program's tables, submenus as menus
// of their own, item attributes, and popup-menu tracking.
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/core/ctlimpl.h"
#include "platform/core/wincore.h"
#include "platform/pmres.h"

namespace tw::core {
namespace {

// Guards g_menus and g_answerer. A plain std::mutex must not be locked twice by one thread, so
// window calls, View() notifications and the answerer are all run after it has been released.
std::mutex g_lock;
// A handle counts as a menu while it has an entry here: WM_CREATE adds it and WM_DESTROY erases
// it. InsertItem and WinPopupMenu refuse a handle without one.
std::unordered_map<HWND, std::vector<MenuItemInfo>> g_menus;
std::function<ULONG(const PopupMenuRequest&)> g_answerer;

// The menu holding item id (searching submenus if asked) and its position.
bool FindItem(HWND menu, USHORT id, bool deep, HWND* owner, size_t* pos, int depth = 0) {
  // Submenu handles are copied out so that the recursion starts after the lock is released; each
  // nested call takes g_lock itself.
  std::vector<HWND> subs;
  {
    std::lock_guard g(g_lock);
    auto it = g_menus.find(menu);
    if (it == g_menus.end()) return false;
    // The whole level is scanned before any submenu, so an item of this menu wins over one with
    // the same id deeper down, and the first of two duplicates wins.
    for (size_t i = 0; i < it->second.size(); ++i) {
      if (it->second[i].id == id) {
        *owner = menu;
        *pos = i;
        return true;
      }
      if (it->second[i].hwndSubMenu) subs.push_back(it->second[i].hwndSubMenu);
    }
  }
  // The depth limit ends the search even if menus contain each other in a circle.
  if (!deep || depth > 16) return false;
  for (HWND s : subs)
    if (FindItem(s, id, true, owner, pos, depth + 1)) return true;
  return false;
}

// Runs fn on the item; false when there is none.
template <class F>
bool WithItem(HWND menu, USHORT id, bool deep, F fn, bool changes = false) {
  HWND at = 0;
  size_t pos = 0;
  if (!FindItem(menu, id, deep, &at, &pos)) return false;
  {
    std::lock_guard g(g_lock);
    auto it = g_menus.find(at);
    // The lock was free between the search and this point, so the menu may have gone or shrunk;
    // the position is tested again before it is used.
    if (it == g_menus.end() || pos >= it->second.size()) return false;
    // fn runs with g_lock held and must not call anything that takes it. The callers here only
    // read or write fields of the item.
    fn(it->second[pos]);
  }
  // The menu named is the one that holds the item, which in a deep search can be a submenu of the
  // one asked.
  if (changes) View().contentChanged(at);
  return true;
}

HWND CreateMenu(HWND parent, HWND owner, ULONG id) {
  return WinCreateWindow(parent, WC_MENU, nullptr, 0, 0, 0, 0, 0, owner, HWND_BOTTOM, id, nullptr,
                         nullptr);
}

SHORT InsertItem(HWND menu, const MENUITEM& mi, PCSZ text) {
  MenuItemInfo info;
  info.id = mi.id;
  info.afStyle = mi.afStyle;
  info.afAttribute = mi.afAttribute;
  info.hwndSubMenu = mi.hwndSubMenu;
  if (text && !(mi.afStyle & MIS_SEPARATOR)) info.text = text;
  SHORT at;
  {
    std::lock_guard g(g_lock);
    auto it = g_menus.find(menu);
    if (it == g_menus.end()) return MIT_ERROR;
    auto& items = it->second;
    // A negative position or one past the end appends. With 3 items, 7 becomes 3; 1 is kept, and
    // the items from there on move down.
    size_t p = (mi.iPosition < 0 || static_cast<size_t>(mi.iPosition) > items.size())
                   ? items.size()
                   : static_cast<size_t>(mi.iPosition);
    items.insert(items.begin() + p, std::move(info));
    at = static_cast<SHORT>(p);
  }
  if (mi.hwndSubMenu) WinSetOwner(mi.hwndSubMenu, menu);
  View().contentChanged(menu);
  return at;
}

// The answer stays false for id 0 and for an id that is not found, because only the callback can
// set it.
bool Choosable(HWND menu, ULONG id) {
  bool ok = false;
  if (!id) return false;
  WithItem(menu, static_cast<USHORT>(id), true, [&](MenuItemInfo& it) {
    ok = !(it.afStyle & (MIS_SEPARATOR | MIS_SUBMENU | MIS_STATIC)) &&
         !(it.afAttribute & MIA_DISABLED);
  });
  return ok;
}

// The menu ended with id (0: nothing chosen): WM_MENUEND to the owner, and
// the chosen item's WM_COMMAND posted after it.
void EndPopup(HWND owner, HWND menu, ULONG id) {
  if (!owner) return;
  USHORT idMenu = WinQueryWindowUShort(menu, QWS_ID);
  WinSendMsg(owner, WM_MENUEND, MPFROMSHORT(idMenu), MPFROMHWND(menu));
  // Tested after the owner has handled WM_MENUEND, so an item that the owner disables or removes
  // there no longer gives a command.
  if (Choosable(menu, id))
    WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
}

}  // namespace

// Returns a copy, so the caller can walk the items without the lock; an unknown handle gives an
// empty list.
std::vector<MenuItemInfo> MenuItems(HWND hwndMenu) {
  std::lock_guard g(g_lock);
  auto it = g_menus.find(hwndMenu);
  return it == g_menus.end() ? std::vector<MenuItemInfo>{} : it->second;
}

// While an answerer is set, WinPopupMenu asks it instead of showing a menu; an empty function
// brings back the tracking loop.
void SetPopupMenuAnswerer(std::function<ULONG(const PopupMenuRequest&)> answerer) {
  std::lock_guard g(g_lock);
  g_answerer = std::move(answerer);
}

// Most item messages carry the id in the low half of mp1 and a "search submenus" flag in the high
// half. The three text messages search submenus regardless, and MM_QUERYITEMTEXT uses the high
// half for the buffer size.
MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      std::lock_guard g(g_lock);
      g_menus[hwnd];
      return nullptr;
    }
    case WM_DESTROY: {
      std::vector<HWND> subs;
      {
        std::lock_guard g(g_lock);
        // The handles are collected and the entry erased first, because destroying a submenu
        // brings this same case for it, which needs g_lock.
        for (auto& it : g_menus[hwnd])
          if (it.hwndSubMenu) subs.push_back(it.hwndSubMenu);
        g_menus.erase(hwnd);
      }
      for (HWND s : subs) WinDestroyWindow(s);
      return nullptr;
    }
    case MM_INSERTITEM: {
      auto* mi = static_cast<const MENUITEM*>(PVOIDFROMMP(mp1));
      if (!mi) return MRFROMSHORT(MIT_ERROR);
      return MRFROMSHORT(InsertItem(hwnd, *mi, static_cast<PCSZ>(mp2)));
    }
    case MM_DELETEITEM:
    case MM_REMOVEITEM: {
      HWND at = 0;
      size_t pos = 0;
      if (!FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &at, &pos))
        return MRFROMSHORT(-1);
      HWND sub = 0;
      SHORT left;
      {
        std::lock_guard g(g_lock);
        auto& items = g_menus[at];
        sub = items[pos].hwndSubMenu;
        items.erase(items.begin() + pos);
        // This counts the items left in the menu that held the item, not in the one that got the
        // message.
        left = static_cast<SHORT>(items.size());
      }
      // MM_REMOVEITEM leaves the submenu window alive for the caller; only MM_DELETEITEM destroys
      // it.
      if (sub && msg == MM_DELETEITEM) WinDestroyWindow(sub);
      View().contentChanged(at);
      return MRFROMSHORT(left);
    }
    case MM_QUERYITEM: {
      auto* mi = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
      HWND at = 0;
      size_t pos = 0;
      if (!mi || !FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &at, &pos))
        return MRFROMSHORT(FALSE);
      std::lock_guard g(g_lock);
      const MenuItemInfo& it = g_menus[at][pos];
      *mi = MENUITEM{static_cast<SHORT>(pos), it.afStyle, it.afAttribute, it.id, it.hwndSubMenu, 0};
      return MRFROMSHORT(TRUE);
    }
    case MM_QUERYITEMCOUNT: {
      std::lock_guard g(g_lock);
      return MRFROMSHORT(g_menus[hwnd].size());
    }
    case MM_SETITEMATTR: {
      USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
      bool ok = WithItem(
          hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0,
          [&](MenuItemInfo& it) {
            // Only bits in mask change. With attributes 0x5, mask 0x3 and data 0x2, 0x4 is kept
            // and 0x2 added, giving 0x6.
            it.afAttribute = static_cast<USHORT>((it.afAttribute & ~mask) | (data & mask));
          },
          true);
      return MRFROMSHORT(ok);
    }
    case MM_QUERYITEMATTR: {
      USHORT mask = SHORT1FROMMP(mp2), attr = 0;
      WithItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0,
               [&](MenuItemInfo& it) { attr = it.afAttribute & mask; });
      return MRFROMSHORT(attr);
    }
    case MM_SETITEMTEXT: {
      std::string text = mp2 ? static_cast<PCSZ>(mp2) : "";
      bool ok = WithItem(
          hwnd, SHORT1FROMMP(mp1), true, [&](MenuItemInfo& it) { it.text = text; }, true);
      return MRFROMSHORT(ok);
    }
    case MM_QUERYITEMTEXTLENGTH: {
      LONG n = 0;
      WithItem(hwnd, SHORT1FROMMP(mp1), true,
               [&](MenuItemInfo& it) { n = static_cast<LONG>(it.text.size()); });
      return MRFROMSHORT(n);
    }
    case MM_QUERYITEMTEXT: {
      LONG cchMax = SHORT2FROMMP(mp1);
      char* buf = static_cast<char*>(mp2);
      if (!buf || cchMax <= 0) return MRFROMSHORT(0);
      // Emptied first, so that an unknown id leaves an empty string in the buffer.
      buf[0] = 0;
      LONG n = 0;
      WithItem(hwnd, SHORT1FROMMP(mp1), true, [&](MenuItemInfo& it) {
        // cchMax includes the closing zero: 10 characters with cchMax 6 copy 5, and the zero goes
        // to buf[5].
        n = std::min<LONG>(static_cast<LONG>(it.text.size()), cchMax - 1);
        memcpy(buf, it.text.data(), n);
        buf[n] = 0;
      });
      return MRFROMSHORT(n);
    }
    case MM_ITEMPOSITIONFROMID: {
      HWND at = 0;
      size_t pos = 0;
      if (!FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &at, &pos))
        return MRFROMSHORT(MIT_NONE);
      return MRFROMSHORT(pos);
    }
    case MM_ITEMIDFROMPOSITION: {
      std::lock_guard g(g_lock);
      auto& items = g_menus[hwnd];
      // Read as signed, so that 0xFFFF becomes -1 and is refused instead of being taken as a large
      // position.
      SHORT p = static_cast<SHORT>(SHORT1FROMMP(mp1));
      if (p < 0 || static_cast<size_t>(p) >= items.size()) return MRFROMSHORT(MID_ERROR);
      return MRFROMSHORT(items[p].id);
    }
    case MM_ISITEMVALID: {
      HWND at = 0;
      size_t pos = 0;
      bool found = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &at, &pos);
      // Choosable searches submenus regardless, so found is what keeps the answer to this level
      // when the caller did not ask for a deep search.
      return MRFROMSHORT(found && Choosable(hwnd, SHORT1FROMMP(mp1)));
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace tw::core

using namespace tw::core;

HWND WinLoadMenu(HWND hwndFrame, HMODULE, ULONG idMenu) {
  RegisterControlClasses();
  const TWMENUTEMPLATE* t = TwFindMenu(idMenu);
  if (!t) return 0;
  if (!hwndFrame) hwndFrame = HWND_OBJECT;
  HWND owner = (hwndFrame == HWND_OBJECT || hwndFrame == HWND_DESKTOP) ? 0 : hwndFrame;
  HWND root = CreateMenu(hwndFrame, owner, idMenu);
  if (!root) return 0;
  // The menu that takes items of each level, and the last item made per level.
  std::vector<HWND> menus{root};
  for (size_t i = 0; i < t->cItems; ++i) {
    const TWMENUITEM& item = t->items[i];
    int level = item.level;
    // Such an item has no menu to go into, for example one of level 1 right after a level 0 item
    // without MIS_SUBMENU.
    if (level < 0 || static_cast<size_t>(level) >= menus.size()) continue;  // malformed
    // Going back to a lower level closes the deeper submenus. For a submenu item at level 0, two
    // items at level 1 and one at level 0, the list goes from {root, sub} back to {root} at the
    // last.
    menus.resize(level + 1);
    HWND sub = 0;
    if (item.afStyle & MIS_SUBMENU) sub = CreateMenu(HWND_OBJECT, menus[level], item.id);
    MENUITEM mi{MIT_END, item.afStyle, item.afAttribute, static_cast<USHORT>(item.id), sub, 0};
    InsertItem(menus[level], mi, item.pszText);
    // If the submenu could not be created, nothing is added, and the items meant for it are
    // skipped by the level test.
    if (sub) menus.push_back(sub);
  }
  return root;
}

namespace tw::core {
namespace {
thread_local const POINTL* t_keyboardMenuPoint = nullptr;
}  // namespace

// Points can nest: each object remembers the one before it and puts it back when destroyed. The
// pointer leads to a member of this object, so it must be destroyed on the same thread, innermost
// first.
KeyboardMenuPoint::KeyboardMenuPoint(POINTL ptlDesktop)
    : outer_(t_keyboardMenuPoint), ptl_(ptlDesktop) {
  t_keyboardMenuPoint = &ptl_;
}
KeyboardMenuPoint::~KeyboardMenuPoint() {
  t_keyboardMenuPoint = outer_;
}
const POINTL* KeyboardMenuPoint::Current() {
  return t_keyboardMenuPoint;
}

}  // namespace tw::core

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                  ULONG fs) {
  {
    std::lock_guard g(g_lock);
    if (!g_menus.count(hwndMenu)) return FALSE;
  }
  PopupMenuRequest req;
  req.hwndParent = hwndParent;
  req.hwndOwner = hwndOwner;
  req.hwndMenu = hwndMenu;
  req.ptlDesktop = POINTL{x, y};
  req.idItem = idItem;
  req.fs = fs;
  // x and y are relative to the parent window, while the request carries desktop coordinates.
  if (hwndParent && hwndParent != HWND_DESKTOP)
    WinMapWindowPoints(hwndParent, HWND_DESKTOP, &req.ptlDesktop, 1);
  // A point set for a menu opened by keyboard overrides the position the program gave.
  if (const POINTL* at = KeyboardMenuPoint::Current()) req.ptlDesktop = *at;

  // Called through a copy, so that the answerer can query menus or be replaced without meeting a
  // held g_lock.
  std::function<ULONG(const PopupMenuRequest&)> answerer;
  {
    std::lock_guard g(g_lock);
    answerer = g_answerer;
  }
  if (answerer) {
    EndPopup(hwndOwner, hwndMenu, answerer(req));
    return TRUE;
  }

  // Track the menu in a nested loop, so that timers and posted messages keep
  // being handled while it is up.
  struct Tracking {
    bool done = false;
    ULONG id = 0;
  };
  // Shared with the callback, which may outlive this call when the loop is left early by a quit.
  auto track = std::make_shared<Tracking>();
  bool shown = View().showPopupMenu(req, [track](ULONG id) {
    if (track->done) return;
    track->done = true;
    track->id = id;
    WinPostMsg(0, WM_NULL, nullptr, nullptr);  // wakes the loop below
  });
  if (!shown) return FALSE;
  HAB hab = WinQueryAnchorBlock(hwndMenu);
  QMSG qmsg;
  while (!track->done) {
    if (!WinGetMsg(hab, &qmsg, 0, 0, 0)) {
      // The program is ending: leave the quit for the main loop.
      WinPostMsg(0, WM_QUIT, qmsg.mp1, qmsg.mp2);
      // A callback that still comes after this finds done set and posts nothing.
      track->done = true;
      return TRUE;
    }
    WinDispatchMsg(hab, &qmsg);
  }
  EndPopup(hwndOwner, hwndMenu, track->id);
  return TRUE;
}
