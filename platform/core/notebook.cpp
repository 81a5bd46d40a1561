// Notebooks (WC_NOTEBOOK): pages with major tabs, each with a window shown in
// the page area while its page is on top. The toolkit draws the tabs and the
// page frame from this state; a click on a tab comes back here.
// Not done: minor tabs, page-turning buttons, back pages and the binding.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/core/ctlimpl.h"
#include "platform/core/wincore.h"

namespace tw::core {
namespace {

constexpr LONG kPageMargin = 6;  // between the page frame and the page area
constexpr LONG kStatusLineCy = 16;

struct BookData {
  std::vector<NotebookPage> pages;
  ULONG top = 0;
  ULONG nextId = 1;
  LONG tabCx = 80, tabCy = 24;
  LONG buttonCx = 20, buttonCy = 20;
  ULONG pageColor = 0xCCCCCC;
  bool tabsBottom = false;
};

std::mutex g_lock;
std::unordered_map<HWND, BookData> g_books;

template <class F>
bool WithBook(HWND hwnd, F fn) {
  std::lock_guard g(g_lock);
  auto it = g_books.find(hwnd);
  if (it == g_books.end()) return false;
  fn(it->second);
  return true;
}

NotebookPage* FindPage(BookData& d, ULONG id) {
  for (NotebookPage& p : d.pages)
    if (p.id == id) return &p;
  return nullptr;
}

// The page area: the notebook less the tab row and a margin inside the page
// frame, less the status line of a top page that shows one.
RECTL PageRect(HWND hwnd, const BookData& d) {
  RECTL r{0, 0, 0, 0};
  WinQueryWindowRect(hwnd, &r);
  LONG status = 0;
  for (const NotebookPage& p : d.pages)
    if (p.id == d.top && (p.style & BKA_STATUSTEXTON) && !p.status.empty()) status = kStatusLineCy;
  if (d.tabsBottom)
    r.yBottom += d.tabCy + status;
  else
    r.yTop -= d.tabCy, r.yBottom += status;
  r.xLeft += kPageMargin;
  r.xRight -= kPageMargin;
  r.yBottom += kPageMargin;
  r.yTop -= kPageMargin;
  r.xRight = std::max(r.xRight, r.xLeft);
  r.yTop = std::max(r.yTop, r.yBottom);
  return r;
}

// A page sized to the page area keeps its controls where its template puts
// them from the page's top, as a page that fills its area shows them: the
// height it gains or loses is at its bottom, never an empty band at its top.
void SizePage(HWND page, const RECTL& area) {
  SWP old{};
  WinQueryWindowPos(page, &old);
  LONG cy = area.yTop - area.yBottom;
  WinSetWindowPos(page, 0, area.xLeft, area.yBottom, area.xRight - area.xLeft, cy,
                  SWP_MOVE | SWP_SIZE);
  LONG dy = cy - old.cy;
  if (!dy) return;
  for (HWND c = WinQueryWindow(page, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
    SWP swp{};
    WinQueryWindowPos(c, &swp);
    WinSetWindowPos(c, 0, swp.x, swp.y + dy, 0, 0, SWP_MOVE);
  }
}

// Puts every page's window in the page area and shows only the top one.
void Layout(HWND hwnd) {
  std::vector<NotebookPage> pages;
  ULONG top = 0;
  RECTL area{};
  if (!WithBook(hwnd, [&](BookData& d) {
        pages = d.pages;
        top = d.top;
        area = PageRect(hwnd, d);
      }))
    return;
  for (const NotebookPage& p : pages) {
    if (!p.hwnd || !WinIsWindow(0, p.hwnd)) continue;
    if (p.style & BKA_AUTOPAGESIZE)
      SizePage(p.hwnd, area);
    else
      WinSetWindowPos(p.hwnd, 0, area.xLeft, area.yBottom, 0, 0, SWP_MOVE);
  }
  // Hide first, so the page area never shows two pages.
  for (const NotebookPage& p : pages)
    if (p.hwnd && p.id != top) WinShowWindow(p.hwnd, FALSE);
  for (const NotebookPage& p : pages)
    if (p.hwnd && p.id == top) WinShowWindow(p.hwnd, TRUE);
}

bool Contains(HWND ancestor, HWND hwnd) {
  for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT; h = WinQueryWindow(h, QW_PARENT))
    if (h == ancestor) return true;
  return false;
}

// Brings page id to the top. A focus inside the page it covers moves to the
// notebook (as a click on a tab would take it), so that page loses activation.
bool TurnTo(HWND hwnd, ULONG id, bool notify) {
  ULONG old = 0;
  HWND oldWindow = 0;
  bool ok = WithBook(hwnd, [&](BookData& d) {
    if (!FindPage(d, id)) return;
    old = d.top;
    if (NotebookPage* p = FindPage(d, old)) oldWindow = p->hwnd;
    d.top = id;
  });
  if (!ok || !id || old == id) return ok && id;
  if (oldWindow && Contains(oldWindow, WinQueryFocus(HWND_DESKTOP)))
    WinSetFocus(HWND_DESKTOP, hwnd);
  Layout(hwnd);
  View().contentChanged(hwnd);
  if (notify) {
    if (HWND owner = OwnerOf(hwnd)) {
      PAGESELECTNOTIFY psn{hwnd, old, id};
      WinSendMsg(owner, WM_CONTROL,
                 MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), BKN_PAGESELECTED), &psn);
    }
  }
  return true;
}

ULONG InsertPage(HWND hwnd, ULONG ref, USHORT style, USHORT order) {
  ULONG id = 0;
  WithBook(hwnd, [&](BookData& d) {
    auto at = d.pages.end();
    auto refIt = std::find_if(d.pages.begin(), d.pages.end(),
                              [&](const NotebookPage& p) { return p.id == ref; });
    switch (order) {
      case BKA_FIRST: at = d.pages.begin(); break;
      case BKA_LAST: at = d.pages.end(); break;
      case BKA_NEXT:
        if (refIt == d.pages.end()) return;
        at = refIt + 1;
        break;
      case BKA_PREV:
        if (refIt == d.pages.end()) return;
        at = refIt;
        break;
      default: return;
    }
    NotebookPage p;
    p.id = d.nextId++;
    p.style = style;
    d.pages.insert(at, p);
    if (!d.top) d.top = p.id;  // the first page opens the book
    id = p.id;
  });
  if (id) View().contentChanged(hwnd);
  return id;
}

ULONG QueryPageId(HWND hwnd, ULONG ref, USHORT which) {
  ULONG id = 0;
  WithBook(hwnd, [&](BookData& d) {
    if (d.pages.empty()) return;
    auto refIt = std::find_if(d.pages.begin(), d.pages.end(),
                              [&](const NotebookPage& p) { return p.id == ref; });
    switch (which) {
      case BKA_FIRST: id = d.pages.front().id; break;
      case BKA_LAST: id = d.pages.back().id; break;
      case BKA_TOP: id = d.top; break;
      case BKA_NEXT:
        if (refIt != d.pages.end() && refIt + 1 != d.pages.end()) id = (refIt + 1)->id;
        break;
      case BKA_PREV:
        if (refIt != d.pages.end() && refIt != d.pages.begin()) id = (refIt - 1)->id;
        break;
      default: break;
    }
  });
  return id;
}

bool SetPageText(HWND hwnd, ULONG id, PCSZ text, bool status) {
  bool found = false;
  WithBook(hwnd, [&](BookData& d) {
    if (NotebookPage* p = FindPage(d, id)) {
      (status ? p->status : p->tab) = text ? text : "";
      found = true;
    }
  });
  if (!found) return false;
  if (status) Layout(hwnd);
  View().contentChanged(hwnd);
  return true;
}

}  // namespace

bool NotebookState(HWND hwnd, NotebookInfo* info) {
  return WithBook(hwnd, [&](BookData& d) {
    if (!info) return;
    info->pages = d.pages;
    info->top = d.top;
    info->tabCx = d.tabCx;
    info->tabCy = d.tabCy;
    info->pageColor = d.pageColor;
    info->tabsBottom = d.tabsBottom;
    info->pageArea = PageRect(hwnd, d);
  });
}

void NotebookUserTurn(HWND hwnd, ULONG pageId) {
  TurnTo(hwnd, pageId, true);
}

MRESULT NotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
      std::lock_guard g(g_lock);
      BookData d;
      d.tabsBottom = cs && (cs->flStyle & BKS_MAJORTABBOTTOM);
      g_books[hwnd] = d;
      return nullptr;
    }
    case WM_DESTROY: {
      std::lock_guard g(g_lock);
      g_books.erase(hwnd);
      ForgetPresParams(hwnd);
      return nullptr;
    }
    case WM_SIZE: Layout(hwnd); return nullptr;
    case BKM_INSERTPAGE:
      return MRFROMLONG(InsertPage(hwnd, LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)));
    case BKM_DELETEPAGE: {
      bool ok = WithBook(hwnd, [&](BookData& d) {
        auto it = std::find_if(d.pages.begin(), d.pages.end(),
                               [&](const NotebookPage& p) { return p.id == LONGFROMMP(mp1); });
        if (it == d.pages.end()) return;
        bool wasTop = it->id == d.top;
        it = d.pages.erase(it);
        if (wasTop) d.top = it != d.pages.end() ? it->id : d.pages.empty() ? 0 : d.pages.back().id;
      });
      Layout(hwnd);
      View().contentChanged(hwnd);
      return MRFROMSHORT(ok);
    }
    case BKM_TURNTOPAGE: return MRFROMSHORT(TurnTo(hwnd, LONGFROMMP(mp1), false));
    case BKM_QUERYPAGEID: return MRFROMLONG(QueryPageId(hwnd, LONGFROMMP(mp1), SHORT1FROMMP(mp2)));
    case BKM_QUERYPAGECOUNT: {
      ULONG n = 0;
      WithBook(hwnd, [&](BookData& d) { n = static_cast<ULONG>(d.pages.size()); });
      return MRFROMLONG(n);
    }
    case BKM_SETTABTEXT:
      return MRFROMSHORT(SetPageText(hwnd, LONGFROMMP(mp1), static_cast<PCSZ>(mp2), false));
    case BKM_SETSTATUSLINETEXT:
      return MRFROMSHORT(SetPageText(hwnd, LONGFROMMP(mp1), static_cast<PCSZ>(mp2), true));
    case BKM_QUERYTABTEXT: {
      auto* bt = static_cast<BOOKTEXT*>(PVOIDFROMMP(mp2));
      ULONG len = 0;
      WithBook(hwnd, [&](BookData& d) {
        NotebookPage* p = FindPage(d, LONGFROMMP(mp1));
        if (!p) return;
        len = static_cast<ULONG>(p->tab.size());
        if (bt && bt->pString && bt->textLen) {
          size_t n = std::min<size_t>(p->tab.size(), bt->textLen - 1);
          p->tab.copy(bt->pString, n);
          bt->pString[n] = 0;
        }
      });
      return MRFROMLONG(len);
    }
    case BKM_SETPAGEWINDOWHWND: {
      HWND page = HWNDFROMMP(mp2);
      bool ok = WithBook(hwnd, [&](BookData& d) {
        NotebookPage* p = FindPage(d, LONGFROMMP(mp1));
        if (p)
          p->hwnd = page;
        else
          page = 0;
      });
      if (!ok) return MRFROMSHORT(FALSE);
      // The page's window lives in the notebook from now on.
      if (page && WinQueryWindow(page, QW_PARENT) != hwnd) WinSetParent(page, hwnd, FALSE);
      Layout(hwnd);
      return MRFROMSHORT(page != 0);
    }
    case BKM_QUERYPAGEWINDOWHWND: {
      HWND page = 0;
      WithBook(hwnd, [&](BookData& d) {
        if (NotebookPage* p = FindPage(d, LONGFROMMP(mp1))) page = p->hwnd;
      });
      return MRFROMLONG(page);
    }
    case BKM_SETNOTEBOOKCOLORS: {
      bool ok = false;
      WithBook(hwnd, [&](BookData& d) {
        if (LONGFROMMP(mp2) != BKA_BACKGROUNDPAGECOLOR) return;
        d.pageColor = LONGFROMMP(mp1) & 0xFFFFFF;
        ok = true;
      });
      if (ok) View().contentChanged(hwnd);
      return MRFROMSHORT(ok);
    }
    case BKM_SETDIMENSIONS: {
      LONG cx = SHORT1FROMMP(mp1), cy = SHORT2FROMMP(mp1);
      bool ok = WithBook(hwnd, [&](BookData& d) {
        switch (LONGFROMMP(mp2)) {
          case BKA_MAJORTAB: d.tabCx = cx, d.tabCy = cy; break;
          case BKA_PAGEBUTTON: d.buttonCx = cx, d.buttonCy = cy; break;
          default: break;
        }
      });
      Layout(hwnd);
      View().contentChanged(hwnd);
      return MRFROMSHORT(ok);
    }
    case BKM_QUERYPAGERECT: {
      auto* r = static_cast<RECTL*>(PVOIDFROMMP(mp1));
      return MRFROMSHORT(r && WithBook(hwnd, [&](BookData& d) { *r = PageRect(hwnd, d); }));
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace tw::core
