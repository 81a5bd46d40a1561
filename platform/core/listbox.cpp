// List boxes (WC_LISTBOX): items with texts and handles, single or multiple
// selection, LN_SELECT when the selection changes and LN_ENTER.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/core/ctlimpl.h"
#include "platform/core/wincore.h"

namespace tw::core {
namespace {

// Holds the items, selection and top index of each list box in a map keyed by window, and answers
// the LM_ messages from it. WM_CREATE adds the entry and WM_DESTROY removes it; in between,
// WithList runs a lambda on it under g_lock. Results are carried out in local variables, and the
// view and the owner are told only after the lock is released, because either may read the list
// again and g_lock is not recursive. The ListBoxUser functions follow the same path for what the
// user does in the shown control.
struct ListData {
  std::vector<ListBoxItem> items;
  bool multiple = false;
  LONG top = 0;
};

std::mutex g_lock;
std::unordered_map<HWND, ListData> g_lists;

// Returns -1, 0 or 1. Only a to z are folded; other bytes compare as unsigned values, so those
// from 0x80 up sort after ASCII. When one text is the start of the other, the shorter comes first:
// "abc" against "ABCD" gives -1.
int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = (a[i] >= 'a' && a[i] <= 'z') ? a[i] - 32 : static_cast<unsigned char>(a[i]);
    int cb = (b[i] >= 'a' && b[i] <= 'z') ? b[i] - 32 : static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Changes the selection of one item (index -1: of every item). Returns true
// when anything changed. Caller holds g_lock.
bool Select(ListData& d, LONG index, bool select) {
  bool changed = false;
  if (index == LIT_NONE) {
    // exchange returns the old value, so changed becomes true only if some item was selected.
    for (auto& it : d.items) changed |= std::exchange(it.selected, false);
    return changed;
  }
  // In a single-selection list the other items are cleared first, which keeps at most one
  // selected.
  if (select && !d.multiple)
    for (LONG i = 0; i < static_cast<LONG>(d.items.size()); ++i)
      if (i != index) changed |= std::exchange(d.items[i].selected, false);
  // The index must have been checked by the caller. Selecting an item already selected counts as
  // no change: the old value true equals the new one.
  changed |= std::exchange(d.items[index].selected, select) != select;
  return changed;
}

bool ValidIndex(const ListData& d, LONG i) {
  return i >= 0 && i < static_cast<LONG>(d.items.size());
}

// Runs fn on the list's data under the lock; false without such a list.
template <class F>
bool WithList(HWND hwnd, F fn) {
  // fn runs with the lock held, so it must not call WithList or anything else that takes g_lock.
  std::lock_guard g(g_lock);
  auto it = g_lists.find(hwnd);
  if (it == g_lists.end()) return false;
  fn(it->second);
  return true;
}

MRESULT Insert(HWND hwnd, LONG index, PCSZ text) {
  LONG at = LIT_ERROR;
  WithList(hwnd, [&](ListData& d) {
    ListBoxItem item{text ? text : "", 0, false};
    LONG n = static_cast<LONG>(d.items.size());
    if (index == LIT_END || index == n) {
      at = n;
    } else if (index == LIT_SORTASCENDING || index == LIT_SORTDESCENDING) {
      // Walks past items that sort before or equal to the new one, so duplicates land after those
      // already there; dir flips the comparison for descending order. Inserting "B" ascending into
      // "a", "c" passes "a", stops at "c" and gives position 1. The result is sorted only if the
      // list already was.
      int dir = index == LIT_SORTASCENDING ? 1 : -1;
      at = 0;
      while (at < n && dir * CompareNoCase(d.items[at].text, item.text) <= 0) ++at;
    } else if (index >= 0 && index < n) {
      at = index;
    } else {
      // An index outside the list leaves at as LIT_ERROR, so nothing is inserted and the view is
      // not told.
      return;
    }
    d.items.insert(d.items.begin() + at, std::move(item));
  });
  if (at != LIT_ERROR) View().contentChanged(hwnd);
  return MRFROMSHORT(at);
}

}  // namespace

// Returns a copy, so the caller can go through the items without the lock while the list changes.
std::vector<ListBoxItem> ListBoxItems(HWND hwnd) {
  std::vector<ListBoxItem> items;
  WithList(hwnd, [&](ListData& d) { items = d.items; });
  return items;
}

LONG ListBoxTopIndex(HWND hwnd) {
  LONG top = 0;
  WithList(hwnd, [&](ListData& d) { top = d.top; });
  return top;
}

// A click toggles the item in a multiple-selection list and selects it in a single one. Clicking
// the item already selected in a single list changes nothing and sends no LN_SELECT, unlike
// LM_SELECTITEM.
void ListBoxUserSelect(HWND hwnd, LONG index) {
  bool changed = false;
  WithList(hwnd, [&](ListData& d) {
    if (index == LIT_NONE)
      changed = Select(d, LIT_NONE, false);
    else if (ValidIndex(d, index))
      changed = Select(d, index, d.multiple ? !d.items[index].selected : true);
  });
  if (!changed) return;
  View().contentChanged(hwnd);
  NotifyOwner(hwnd, LN_SELECT);
}

void ListBoxUserEnter(HWND hwnd) {
  // The empty function only tests that the window has a list.
  if (WithList(hwnd, [](ListData&) {})) NotifyOwner(hwnd, LN_ENTER);
}

MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
      std::lock_guard g(g_lock);
      g_lists[hwnd].multiple = cs && (cs->flStyle & (LS_MULTIPLESEL | LS_EXTENDEDSEL));
      return nullptr;
    }
    case WM_DESTROY: {
      std::lock_guard g(g_lock);
      g_lists.erase(hwnd);
      ForgetPresParams(hwnd);
      return nullptr;
    }
    case LM_QUERYITEMCOUNT: {
      LONG n = 0;
      WithList(hwnd, [&](ListData& d) { n = static_cast<LONG>(d.items.size()); });
      return MRFROMSHORT(n);
    }
    case LM_INSERTITEM:
      // The cast to SHORT restores the sign of the 16-bit index: 0xFFFF becomes -1 instead of
      // 65535, so the negative LIT_ values can be recognised. The other messages read their index
      // the same way.
      return Insert(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<PCSZ>(mp2));
    case LM_DELETEITEM: {
      // Stays LIT_ERROR for a bad index, so that 0 can mean the last item was deleted.
      LONG left = LIT_ERROR;
      WithList(hwnd, [&](ListData& d) {
        LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!ValidIndex(d, i)) return;
        d.items.erase(d.items.begin() + i);
        left = static_cast<LONG>(d.items.size());
      });
      if (left != LIT_ERROR) View().contentChanged(hwnd);
      return MRFROMSHORT(left);
    }
    case LM_DELETEALL:
      WithList(hwnd, [](ListData& d) {
        d.items.clear();
        d.top = 0;
      });
      View().contentChanged(hwnd);
      return MRFROMSHORT(TRUE);
    case LM_SELECTITEM: {
      LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
      bool select = SHORT1FROMMP(mp2) != 0;
      bool ok = false, changed = false;
      WithList(hwnd, [&](ListData& d) {
        // LIT_NONE only works for clearing. Asking to select it falls through to ValidIndex, which
        // refuses a negative index, and the answer is FALSE.
        if (i == LIT_NONE && !select) {
          ok = true;
          changed = Select(d, LIT_NONE, false);
        } else if (ValidIndex(d, i)) {
          ok = true;
          changed = Select(d, i, select);
        }
      });
      if (!ok) return MRFROMSHORT(FALSE);
      if (changed) View().contentChanged(hwnd);
      // Selecting always tells the owner, as a click would; clearing only
      // when something was selected.
      if (select || changed) NotifyOwner(hwnd, LN_SELECT);
      return MRFROMSHORT(TRUE);
    }
    case LM_QUERYSELECTION: {
      // The search begins after the given item, so passing back each result walks a multiple
      // selection: with items 1 and 4 selected, LIT_FIRST gives 1, 1 gives 4, and 4 gives
      // LIT_NONE.
      LONG after = static_cast<SHORT>(SHORT1FROMMP(mp1));
      LONG found = LIT_NONE;
      WithList(hwnd, [&](ListData& d) {
        for (LONG i = after == LIT_FIRST ? 0 : after + 1; i >= 0 && ValidIndex(d, i); ++i)
          if (d.items[i].selected) {
            found = i;
            return;
          }
      });
      return MRFROMSHORT(found);
    }
    case LM_SETITEMTEXT: {
      bool ok = WithList(hwnd, [&](ListData& d) {
        LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (ValidIndex(d, i)) d.items[i].text = mp2 ? static_cast<PCSZ>(mp2) : "";
      });
      if (ok) View().contentChanged(hwnd);
      return MRFROMSHORT(ok);
    }
    case LM_QUERYITEMTEXTLENGTH: {
      LONG len = LIT_ERROR;
      WithList(hwnd, [&](ListData& d) {
        LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (ValidIndex(d, i)) len = static_cast<LONG>(d.items[i].text.size());
      });
      return MRFROMSHORT(len);
    }
    case LM_QUERYITEMTEXT: {
      LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
      LONG cchMax = SHORT2FROMMP(mp1);
      char* buf = static_cast<char*>(mp2);
      if (!buf || cchMax <= 0) return MRFROMSHORT(0);
      // Set before the lookup, so that a bad index or a missing list leaves an empty string in the
      // buffer.
      buf[0] = 0;
      LONG n = 0;
      WithList(hwnd, [&](ListData& d) {
        if (!ValidIndex(d, i)) return;
        // cchMax counts the terminating null: "Hello" with a cchMax of 4 is cut to "Hel" and 3 is
        // returned.
        n = std::min<LONG>(static_cast<LONG>(d.items[i].text.size()), cchMax - 1);
        memcpy(buf, d.items[i].text.data(), n);
        buf[n] = 0;
      });
      return MRFROMSHORT(n);
    }
    case LM_SETITEMHANDLE: {
      bool ok = false;
      WithList(hwnd, [&](ListData& d) {
        LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if ((ok = ValidIndex(d, i))) d.items[i].handle = LONGFROMMP(mp2);
      });
      return MRFROMSHORT(ok);
    }
    case LM_QUERYITEMHANDLE: {
      // A bad index also gives 0, the same as an item whose handle was never set.
      ULONG h = 0;
      WithList(hwnd, [&](ListData& d) {
        LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (ValidIndex(d, i)) h = d.items[i].handle;
      });
      return MRFROMLONG(h);
    }
    case LM_SEARCHSTRING: {
      USHORT fl = SHORT1FROMMP(mp1);
      LONG start = static_cast<SHORT>(SHORT2FROMMP(mp1));
      std::string want = mp2 ? static_cast<PCSZ>(mp2) : "";
      LONG found = LIT_NONE;
      WithList(hwnd, [&](ListData& d) {
        LONG n = static_cast<LONG>(d.items.size());
        for (LONG k = 0; k < n; ++k) {
          // Starts after the given item and wraps round, so that item is tried last: with 5 items
          // and start 2 the order is 3, 4, 0, 1, 2. An empty list never enters the loop, so the
          // remainder is never taken by zero.
          LONG i = (start == LIT_FIRST ? k : (start + 1 + k)) % n;
          std::string have = d.items[i].text;
          std::string a = have, b = want;
          // Both sides are folded on copies, a to z only as in CompareNoCase, so the stored text
          // keeps its case.
          if (!(fl & LSS_CASESENSITIVE)) {
            for (auto* s : {&a, &b})
              for (char& c : *s)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
          }
          // LSS_SUBSTRING wins if both flags are set; with neither, the whole text must match. An
          // empty search text matches the first item tried under either flag, but otherwise only
          // an empty item.
          bool hit = (fl & LSS_SUBSTRING) ? a.find(b) != std::string::npos
                     : (fl & LSS_PREFIX)  ? a.compare(0, b.size(), b) == 0
                                          : a == b;
          if (hit) {
            found = i;
            return;
          }
        }
      });
      return MRFROMSHORT(found);
    }
    case LM_SETTOPINDEX: {
      WithList(hwnd, [&](ListData& d) { d.top = static_cast<SHORT>(SHORT1FROMMP(mp1)); });
      View().contentChanged(hwnd);
      return MRFROMSHORT(TRUE);
    }
    case LM_QUERYTOPINDEX: return MRFROMSHORT(ListBoxTopIndex(hwnd));
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace tw::core
