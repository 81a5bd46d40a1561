// The container control (WC_CONTAINER), details view: records and columns
// the container allocates and owns, its own order of inserted records,
// emphasis, single selection, and the owner's CN_* notifications for the
// context menu, drags and drops.
// Not done: full RECORDCORE records, the icon, name, text and tree views,
// sorting, filtering, in-place editing, a split details view, scrolling
// messages (CM_SCROLLWINDOW ...), drags that start in the container.
#include "platform/core/container.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/ctlimpl.h"
#include "platform/core/wincore.h"

namespace tw::core {
namespace {

// Holds the data behind each container window: the records and columns it has handed out, which of
// them are inserted and in what order, and its settings. ContainerProc turns CM_ messages into
// calls of the functions here; they check and change the data under g_lock, then tell the view and
// the owner once the lock is released. A record or column passes through allocated, inserted,
// removed and freed, and the container owns its memory throughout. The Container... functions at
// the end serve the view, which reads rows and columns through them and reports the user's
// selection and Enter.
ContainerView g_nullView;
std::atomic<ContainerView*> g_view{&g_nullView};
ContainerView& CView() {
  return *g_view.load();
}

// Records and columns are blocks the container hands out; the caller's data
// follows a record core in the same block.
struct Block {
  // The map key is the address of this memory, so erasing the map entry frees the record or column
  // and makes the caller's pointer to it invalid.
  std::unique_ptr<std::byte[]> mem;
  bool inserted = false;
};

// Invariant: order holds exactly the records whose Block is marked inserted, and columns likewise
// for fields. Code that walks order reads the records without looking them up, so a record must
// leave order before its block is erased.
struct Cnr {
  ULONG style = 0;
  std::unordered_map<PMINIRECORDCORE, Block> records;  // every record handed out
  std::vector<PMINIRECORDCORE> order;                  // the inserted ones, top first
  mutable size_t hint = 0;                             // where IndexOf found a record last
  std::unordered_map<PFIELDINFO, Block> fields;
  std::vector<ContainerColumn> columns;  // the inserted ones, left first
  ContainerSettings settings;
};

std::mutex g_lock;
std::unordered_map<HWND, Cnr> g_cnrs;

// Runs fn on the container's data under the lock; false without such a container.
template <class F>
bool WithCnr(HWND hwnd, F fn) {
  // g_lock is not recursive: fn must not call the view, the owner or any function that itself uses
  // WithCnr, or the thread would block on its own lock.
  std::lock_guard g(g_lock);
  auto it = g_cnrs.find(hwnd);
  if (it == g_cnrs.end()) return false;
  fn(it->second);
  return true;
}

// Looks the pointer up without reading through it, so a null or unknown pointer from a caller
// simply gives false.
bool IsInserted(const Cnr& c, PMINIRECORDCORE r) {
  auto it = c.records.find(r);
  return it != c.records.end() && it->second.inserted;
}

// Changes come in runs at one place (songs dropped after one row, rows
// taken out one after another): the place found last, and its neighbours,
// are looked at before the whole order is searched.
long IndexOf(const Cnr& c, PMINIRECORDCORE r) {
  // With hint 0, hint - 1 wraps to the largest size_t and fails the k < n test, so no separate
  // check is needed. When rows 4 and 5 are removed in turn, the second has moved up to 4, where
  // the hint already points.
  size_t n = c.order.size();
  for (size_t k : {c.hint, c.hint + 1, c.hint - 1})
    if (k < n && c.order[k] == r) return static_cast<long>(c.hint = k);
  auto it = std::find(c.order.begin(), c.order.end(), r);
  if (it == c.order.end()) return -1;
  c.hint = static_cast<size_t>(it - c.order.begin());
  return static_cast<long>(c.hint);
}

long ColumnIndex(const Cnr& c, PFIELDINFO f) {
  for (size_t i = 0; i < c.columns.size(); ++i)
    if (c.columns[i].field == f) return static_cast<long>(i);
  return -1;
}

// WM_CONTROL to the owner; its answer (no owner: no drop).
MRESULT Notify(HWND hwnd, USHORT code, MPARAM mp2) {
  // Call this without g_lock held: WinSendMsg waits for the owner's answer, and an owner that
  // sends the container a message meanwhile would need the same lock.
  HWND owner = OwnerOf(hwnd);
  if (!owner) return MRFROM2SHORT(DOR_NODROP, 0);
  return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), code), mp2);
}

// All or nothing: records linked by preccNextRecord, or null.
MRESULT AllocRecords(HWND hwnd, ULONG cbExtra, ULONG count) {
  // All the memory is obtained before the container is touched, so a failed allocation frees the
  // earlier blocks and leaves no half chain behind. The trailing () zeroes each block, which gives
  // null links and no emphasis.
  std::vector<std::unique_ptr<std::byte[]>> blocks;
  for (ULONG i = 0; i < count; ++i) {
    blocks.emplace_back(new (std::nothrow) std::byte[sizeof(MINIRECORDCORE) + cbExtra]());
    if (!blocks.back()) return nullptr;
  }
  PMINIRECORDCORE first = nullptr;
  WithCnr(hwnd, [&](Cnr& c) {
    PMINIRECORDCORE* link = &first;
    for (auto& mem : blocks) {
      auto* r = reinterpret_cast<PMINIRECORDCORE>(mem.get());
      r->cb = sizeof(MINIRECORDCORE);
      // r was taken from mem before the move; the block itself stays where it is, so r remains
      // valid as key and as link.
      c.records.emplace(r, Block{std::move(mem), false});
      *link = r;
      link = &r->preccNextRecord;
    }
  });
  // Null too when count is 0 or hwnd has no container; in the latter case the blocks are freed on
  // return.
  return MRFROMP(first);
}

// Works in two passes: the first checks the chain and finds the position without changing
// anything, the second marks and inserts. Between them the view hears of the coming rows while the
// old order still stands. The result is the new number of records, or 0 when the insertion is
// refused.
MRESULT InsertRecords(HWND hwnd, PMINIRECORDCORE first, const RECORDINSERT* ri) {
  if (!ri) return MRFROMLONG(0);
  std::vector<PMINIRECORDCORE> chain;
  size_t at = 0;
  bool ok = WithCnr(hwnd, [&](Cnr& c) {
    // A record named twice (a chain that runs back into itself) inserts none.
    std::unordered_set<PMINIRECORDCORE> seen;
    // The count is the caller's: no chain holds more records than were handed out.
    seen.reserve(std::min<size_t>(ri->cRecordsInsert, c.records.size()));
    PMINIRECORDCORE r = first;
    for (ULONG i = 0; i < ri->cRecordsInsert; ++i, r = r->preccNextRecord) {
      auto it = r ? c.records.find(r) : c.records.end();
      // A record that was not handed out by this container, or is already inserted, rejects the
      // whole chain. This test also comes before r->preccNextRecord is read, so a foreign or null
      // pointer is not followed.
      if (it == c.records.end() || it->second.inserted) return chain.clear();
      if (!seen.insert(r).second) return chain.clear();
      chain.push_back(r);
    }
    auto order = reinterpret_cast<uintptr_t>(ri->pRecordOrder);
    if (order == CMA_FIRST) {
      at = 0;
    } else if (order == CMA_END) {
      at = c.order.size();
    } else {
      // Any other value names the record to insert after. With 5 records and the one at index 1
      // named, at becomes 2; inserting 2 records puts them at 2 and 3, and the total is 7.
      long i = IsInserted(c, ri->pRecordOrder) ? IndexOf(c, ri->pRecordOrder) : -1;
      if (i < 0) return chain.clear();
      at = static_cast<size_t>(i) + 1;
    }
  });
  if (!ok || chain.empty()) {
    // Inserting zero records is a plain query and gives the current count; a refused chain gives
    // 0.
    size_t n = ok ? ContainerRecordCount(hwnd) : 0;
    return MRFROMLONG(ri->cRecordsInsert == 0 ? n : 0);
  }
  CView().beginInsertRows(hwnd, at, chain.size());
  size_t total = 0;
  WithCnr(hwnd, [&](Cnr& c) {
    for (PMINIRECORDCORE r : chain) c.records[r].inserted = true;
    c.order.insert(c.order.begin() + static_cast<long>(at), chain.begin(), chain.end());
    total = c.order.size();
  });
  CView().endInsertRows(hwnd);
  return MRFROMLONG(total);
}

// Takes records out (count 0: all of them); with CMA_FREE they are freed.
MRESULT RemoveRecords(HWND hwnd, PMINIRECORDCORE* list, USHORT count, USHORT flags) {
  std::vector<PMINIRECORDCORE> take;
  // Collects and checks the whole list first: one record that is not inserted, or is named twice,
  // makes the call return -1 with nothing removed.
  bool ok = WithCnr(hwnd, [&](Cnr& c) {
    if (count == 0) {
      take = c.order;
      return;
    }
    if (!list) return;
    std::unordered_set<PMINIRECORDCORE> seen;
    seen.reserve(count);
    for (USHORT i = 0; i < count; ++i) {
      if (!IsInserted(c, list[i]) || !seen.insert(list[i]).second) {
        take.clear();
        return;
      }
      take.push_back(list[i]);
    }
  });
  if (!ok || (count != 0 && take.empty())) return MRFROMLONG(static_cast<ULONG>(-1));
  // Runs after the record has left order. Without CMA_FREE the block stays in records, so it can
  // be inserted again or freed later with CM_FREERECORD.
  auto finish = [&](Cnr& c, PMINIRECORDCORE r) {
    if (flags & CMA_FREE)
      c.records.erase(r);
    else
      c.records[r].inserted = false;
  };
  if (count == 0) {
    if (!take.empty()) {
      CView().beginRemoveRows(hwnd, 0, take.size());
      WithCnr(hwnd, [&](Cnr& c) {
        c.order.clear();
        for (PMINIRECORDCORE r : take) finish(c, r);
      });
      CView().endRemoveRows(hwnd);
    }
    return MRFROMLONG(0);
  }
  size_t left = 0;
  // The index is looked up anew for each record because earlier removals shift the rest. From A B
  // C D, removing B and D takes index 1, then index 2, and leaves 2. Each row gets its own begin
  // and end call, since the listed records need not be adjacent.
  for (PMINIRECORDCORE r : take) {
    long i = -1;
    WithCnr(hwnd, [&](Cnr& c) { i = IndexOf(c, r); });
    if (i < 0) continue;
    CView().beginRemoveRows(hwnd, static_cast<size_t>(i), 1);
    WithCnr(hwnd, [&](Cnr& c) {
      c.order.erase(c.order.begin() + i);
      finish(c, r);
      left = c.order.size();
    });
    CView().endRemoveRows(hwnd);
  }
  return MRFROMLONG(left);
}

// All or nothing: the first loop refuses the call if any record is unknown or still inserted,
// because freeing an inserted one would leave a dangling pointer in order. Inserted records must
// be taken out with CM_REMOVERECORD first.
MRESULT FreeRecords(HWND hwnd, PMINIRECORDCORE* list, ULONG count) {
  bool ok = false;
  WithCnr(hwnd, [&](Cnr& c) {
    if (!list) return;
    for (ULONG i = 0; i < count; ++i) {
      auto it = c.records.find(list[i]);
      if (it == c.records.end() || it->second.inserted) return;
    }
    for (ULONG i = 0; i < count; ++i) c.records.erase(list[i]);
    ok = true;
  });
  return MRFROMLONG(ok);
}

// Gives null for an empty container, for a step past either end, for an unknown cmd, and for
// CMA_NEXT or CMA_PREV from a record that is not inserted.
MRESULT QueryRecord(HWND hwnd, PMINIRECORDCORE from, USHORT cmd) {
  PMINIRECORDCORE found = nullptr;
  WithCnr(hwnd, [&](Cnr& c) {
    if (c.order.empty()) return;
    if (cmd == CMA_FIRST) {
      found = c.order.front();
    } else if (cmd == CMA_LAST) {
      found = c.order.back();
    } else if (cmd == CMA_NEXT || cmd == CMA_PREV) {
      long i = IsInserted(c, from) ? IndexOf(c, from) : -1;
      if (i < 0) return;
      long j = cmd == CMA_NEXT ? i + 1 : i - 1;
      if (j >= 0 && j < static_cast<long>(c.order.size())) found = c.order[j];
    }
  });
  return MRFROMP(found);
}

// Turns the attribute bits on or off for one record and returns whether the request was valid,
// even if nothing changed. Changed row numbers are gathered under the lock and reported to the
// view after it is released.
MRESULT SetEmphasis(HWND hwnd, PMINIRECORDCORE rec, bool on, ULONG attr) {
  std::vector<size_t> changed;
  bool layout = false;
  bool ok = false;
  WithCnr(hwnd, [&](Cnr& c) {
    if (!rec) {
      // The container itself carries source emphasis only.
      ok = (attr & ~CRA_SOURCE) == 0;
      if (ok && c.settings.sourceOnContainer != on) {
        c.settings.sourceOnContainer = on;
        layout = true;
      }
      return;
    }
    long i = IsInserted(c, rec) ? IndexOf(c, rec) : -1;
    if (i < 0) return;
    ok = true;
    // In a single-selection container, selecting one record deselects any other. With row 2
    // selected and row 5 being selected, both 2 and 5 end up in changed and are redrawn.
    if (on && (attr & CRA_SELECTED) && !(c.style & (CCS_MULTIPLESEL | CCS_EXTENDSEL)))
      for (size_t k = 0; k < c.order.size(); ++k)
        if (c.order[k] != rec && (c.order[k]->flRecordAttr & CRA_SELECTED)) {
          c.order[k]->flRecordAttr &= ~CRA_SELECTED;
          changed.push_back(k);
        }
    ULONG before = rec->flRecordAttr;
    rec->flRecordAttr = on ? (before | attr) : (before & ~attr);
    // Setting bits that are already set, or clearing ones already clear, reports no row.
    if (rec->flRecordAttr != before) changed.push_back(static_cast<size_t>(i));
  });
  for (size_t i : changed) CView().rowsChanged(hwnd, i, 1);
  if (layout) CView().layoutChanged(hwnd);
  return MRFROMLONG(ok);
}

// Finds the next record that carries every bit of mask, searching from the top for CMA_FIRST and
// otherwise from the record following after. A caller can thus walk all matches by passing back
// the last result until it gets null. A mask of 0 matches nothing.
MRESULT QueryEmphasis(HWND hwnd, PMINIRECORDCORE after, ULONG mask) {
  PMINIRECORDCORE found = nullptr;
  WithCnr(hwnd, [&](Cnr& c) {
    size_t from = 0;
    if (reinterpret_cast<uintptr_t>(after) != CMA_FIRST) {
      long i = IsInserted(c, after) ? IndexOf(c, after) : -1;
      if (i < 0) return;
      from = static_cast<size_t>(i) + 1;
    }
    for (size_t k = from; k < c.order.size(); ++k)
      if (mask && (c.order[k]->flRecordAttr & mask) == mask) {
        found = c.order[k];
        return;
      }
  });
  return MRFROMP(found);
}

MRESULT AllocFields(HWND hwnd, ULONG count) {
  PFIELDINFO first = nullptr;
  WithCnr(hwnd, [&](Cnr& c) {
    PFIELDINFO* link = &first;
    for (ULONG i = 0; i < count; ++i) {
      auto mem = std::unique_ptr<std::byte[]>(new (std::nothrow) std::byte[sizeof(FIELDINFO)]());
      // Unlike AllocRecords, running out of memory here keeps what was made so far: the caller
      // gets a shorter chain, or null if not even the first field could be allocated.
      if (!mem) break;
      auto* f = reinterpret_cast<PFIELDINFO>(mem.get());
      f->cb = sizeof(FIELDINFO);
      c.fields.emplace(f, Block{std::move(mem), false});
      *link = f;
      link = &f->pNextFieldInfo;
    }
  });
  return MRFROMP(first);
}

// Takes the values as they are at insertion. Later changes to the width, offset or flags in the
// FIELDINFO do not reach c.columns unless the field is removed and inserted again.
ContainerColumn ColumnOf(PFIELDINFO f) {
  ContainerColumn col;
  col.field = f;
  col.flData = f->flData;
  col.flTitle = f->flTitle;
  col.offStruct = f->offStruct;
  col.cxWidth = f->cxWidth;
  if (f->pTitleData) col.title = static_cast<const char*>(f->pTitleData);
  return col;
}

// Checks the chain and the position before marking anything, so every early return leaves the
// columns unchanged and the result 0. Inserting zero fields at a valid position returns the
// present number of columns without a layout change.
MRESULT InsertFields(HWND hwnd, PFIELDINFO first, const FIELDINFOINSERT* fi) {
  if (!fi) return MRFROMLONG(0);
  ULONG total = 0;
  bool changed = false;
  WithCnr(hwnd, [&](Cnr& c) {
    std::vector<PFIELDINFO> chain;
    PFIELDINFO f = first;
    for (ULONG i = 0; i < fi->cFieldInfoInsert; ++i, f = f->pNextFieldInfo) {
      auto it = f ? c.fields.find(f) : c.fields.end();
      if (it == c.fields.end() || it->second.inserted) return;
      if (std::find(chain.begin(), chain.end(), f) != chain.end()) return;
      chain.push_back(f);
    }
    auto order = reinterpret_cast<uintptr_t>(fi->pFieldInfoOrder);
    size_t at;
    if (order == CMA_FIRST) {
      at = 0;
    } else if (order == CMA_END) {
      at = c.columns.size();
    } else {
      // As with records, another value names the column to insert after: index 0 gives position 1.
      long i = ColumnIndex(c, fi->pFieldInfoOrder);
      if (i < 0) return;
      at = static_cast<size_t>(i) + 1;
    }
    std::vector<ContainerColumn> cols;
    for (PFIELDINFO p : chain) {
      c.fields[p].inserted = true;
      cols.push_back(ColumnOf(p));
    }
    c.columns.insert(c.columns.begin() + static_cast<long>(at), cols.begin(), cols.end());
    total = static_cast<ULONG>(c.columns.size());
    changed = !chain.empty();
  });
  if (changed) CView().layoutChanged(hwnd);
  return MRFROMLONG(total);
}

MRESULT RemoveFields(HWND hwnd, PFIELDINFO* list, USHORT count, USHORT flags) {
  // Stays -1 if the container is missing, the list is null or a listed field is not an inserted
  // column; the view is then not told.
  LONG left = -1;
  WithCnr(hwnd, [&](Cnr& c) {
    std::vector<PFIELDINFO> take;
    if (count == 0) {
      for (auto& col : c.columns) take.push_back(col.field);
    } else {
      if (!list) return;
      for (USHORT i = 0; i < count; ++i) {
        if (ColumnIndex(c, list[i]) < 0) return;
        take.push_back(list[i]);
      }
    }
    for (PFIELDINFO f : take) {
      c.columns.erase(c.columns.begin() + ColumnIndex(c, f));
      // The settings must not go on naming a column that is no longer shown, or whose memory is
      // freed just below.
      if (c.settings.pFieldInfoLast == f) c.settings.pFieldInfoLast = nullptr;
      if (flags & CMA_FREE)
        c.fields.erase(f);
      else
        c.fields[f].inserted = false;
    }
    left = static_cast<LONG>(c.columns.size());
  });
  if (left >= 0) CView().layoutChanged(hwnd);
  return MRFROMLONG(static_cast<ULONG>(left));
}

// All or nothing, like FreeRecords: one unknown or still inserted field and none is freed.
MRESULT FreeFields(HWND hwnd, PFIELDINFO* list, ULONG count) {
  bool ok = false;
  WithCnr(hwnd, [&](Cnr& c) {
    if (!list) return;
    for (ULONG i = 0; i < count; ++i) {
      auto it = c.fields.find(list[i]);
      if (it == c.fields.end() || it->second.inserted) return;
    }
    for (ULONG i = 0; i < count; ++i) {
      // SetCnrInfo accepts a field that is not inserted yet, so one being freed here may still be
      // named as the left pane's last column.
      if (c.settings.pFieldInfoLast == list[i]) c.settings.pFieldInfoLast = nullptr;
      c.fields.erase(list[i]);
    }
    ok = true;
  });
  return MRFROMLONG(ok);
}

MRESULT QueryField(HWND hwnd, PFIELDINFO from, ULONG cmd) {
  PFIELDINFO found = nullptr;
  WithCnr(hwnd, [&](Cnr& c) {
    if (c.columns.empty()) return;
    long n = static_cast<long>(c.columns.size());
    // -1 stands for no column. With 3 columns, CMA_NEXT from the last gives 3 and CMA_PREV from
    // the first gives -1; both fail the range test below and yield null.
    long i = (cmd == CMA_FIRST) ? 0 : (cmd == CMA_LAST) ? n - 1 : -1;
    if (cmd == CMA_NEXT || cmd == CMA_PREV) {
      long k = ColumnIndex(c, from);
      if (k >= 0) i = cmd == CMA_NEXT ? k + 1 : k - 1;
    }
    if (i >= 0 && i < n) found = c.columns[i].field;
  });
  return MRFROMP(found);
}

// Applies just the members that which selects. Both refusals come before the first assignment, so
// a rejected call changes no setting.
MRESULT SetCnrInfo(HWND hwnd, const CNRINFO* ci, ULONG which) {
  if (!ci) return MRFROMLONG(FALSE);
  bool ok = false;
  WithCnr(hwnd, [&](Cnr& c) {
    // Records keep the order they were inserted in: no sort function.
    if ((which & CMA_PSORTRECORD) && ci->pSortRecord) return;
    // The last column of the left pane may be named before it is inserted.
    if ((which & CMA_PFIELDINFOLAST) && ci->pFieldInfoLast && !c.fields.count(ci->pFieldInfoLast))
      return;
    if (which & CMA_CNRTITLE) c.settings.title = ci->pszCnrTitle ? ci->pszCnrTitle : "";
    if (which & CMA_FLWINDOWATTR) c.settings.flWindowAttr = ci->flWindowAttr;
    if (which & CMA_XVERTSPLITBAR) c.settings.xVertSplitbar = ci->xVertSplitbar;
    if (which & CMA_PFIELDINFOLAST) c.settings.pFieldInfoLast = ci->pFieldInfoLast;
    ok = true;
  });
  if (ok) CView().layoutChanged(hwnd);
  return MRFROMLONG(ok);
}

MRESULT QueryCnrInfo(HWND hwnd, PCNRINFO out, ULONG cb) {
  if (!out) return MRFROMLONG(0);
  CNRINFO ci{};
  ci.cb = sizeof(CNRINFO);
  bool ok = WithCnr(hwnd, [&](Cnr& c) {
    ci.pFieldInfoLast = c.settings.pFieldInfoLast;
    // Points at the container's copy, good until the title changes.
    ci.pszCnrTitle = const_cast<PSZ>(c.settings.title.c_str());
    ci.flWindowAttr = c.settings.flWindowAttr;
    ci.cRecords = static_cast<ULONG>(c.order.size());
    ci.cFields = static_cast<ULONG>(c.columns.size());
    ci.xVertSplitbar = c.settings.xVertSplitbar;
  });
  if (!ok) return MRFROMLONG(0);
  // Copies no more than the caller's buffer holds and returns the number of bytes written, so a
  // caller with a shorter structure gets its leading members.
  ULONG n = std::min<ULONG>(cb, sizeof(CNRINFO));
  memcpy(out, &ci, n);
  return MRFROMLONG(n);
}

// The record under a point of the window, in desktop coordinates.
PMINIRECORDCORE RecordAtDesktop(HWND hwnd, LONG x, LONG y) {
  POINTL ptl{x, y};
  WinMapWindowPoints(HWND_DESKTOP, hwnd, &ptl, 1);
  return CView().recordAt(hwnd, ptl);
}

// Passes a drag message on to the owner as a CN_ notification. cdi lives on this stack, so the
// owner may use it only until it answers.
MRESULT DragMessage(HWND hwnd, ULONG msg, PDRAGINFO pdinfo) {
  CNRDRAGINFO cdi{pdinfo, nullptr};
  // The drop position is read only after DrgAccessDraginfo has succeeded; otherwise, and when the
  // drag leaves, pRecord stays null.
  if (pdinfo && DrgAccessDraginfo(pdinfo) && msg != DM_DRAGLEAVE)
    cdi.pRecord = RecordAtDesktop(hwnd, pdinfo->xDrop, pdinfo->yDrop);
  USHORT code = msg == DM_DRAGOVER ? CN_DRAGOVER : msg == DM_DROP ? CN_DROP : CN_DRAGLEAVE;
  MRESULT mr = Notify(hwnd, code, MPFROMP(&cdi));
  // Only the answer to a drag-over matters to the sender: it says whether a drop is possible here.
  return msg == DM_DRAGOVER ? mr : nullptr;
}

}  // namespace

// The pointer is kept but not owned, so the view must outlive its use here. Null puts back the
// null view, which is why CView() can dereference without a check.
void SetContainerView(ContainerView* view) {
  g_view = view ? view : &g_nullView;
}

size_t ContainerRecordCount(HWND hwnd) {
  size_t n = 0;
  WithCnr(hwnd, [&](Cnr& c) { n = c.order.size(); });
  return n;
}

PMINIRECORDCORE ContainerRecord(HWND hwnd, size_t index) {
  PMINIRECORDCORE r = nullptr;
  WithCnr(hwnd, [&](Cnr& c) {
    if (index < c.order.size()) r = c.order[index];
  });
  return r;
}

// Compares addresses without reading the record, so -1 is the answer for a record that was removed
// or even freed.
long ContainerIndexOf(HWND hwnd, PMINIRECORDCORE rec) {
  long i = -1;
  WithCnr(hwnd, [&](Cnr& c) { i = IndexOf(c, rec); });
  return i;
}

// Returns a copy that can be read without the lock. The field pointers in it still belong to the
// container and end when the field is freed.
std::vector<ContainerColumn> ContainerColumns(HWND hwnd) {
  std::vector<ContainerColumn> cols;
  WithCnr(hwnd, [&](Cnr& c) { cols = c.columns; });
  return cols;
}

ContainerSettings ContainerQuerySettings(HWND hwnd) {
  ContainerSettings s;
  WithCnr(hwnd, [&](Cnr& c) { s = c.settings; });
  return s;
}

// Reads the cell from the record at the column's offset; rec must still be allocated, as it is not
// looked up. The record holds a pointer to the text, not the text itself, and memcpy allows any
// alignment of offStruct. A ULONG of 42 gives "42"; other column types give an empty string.
std::string ContainerCellText(PMINIRECORDCORE rec, const ContainerColumn& col) {
  if (!rec) return {};
  const std::byte* field = reinterpret_cast<const std::byte*>(rec) + col.offStruct;
  if (col.flData & CFA_STRING) {
    PCSZ text;
    memcpy(&text, field, sizeof text);
    return text ? text : "";
  }
  if (col.flData & CFA_ULONG) {
    ULONG v;
    memcpy(&v, field, sizeof v);
    return std::to_string(v);
  }
  return {};
}

// Moves the selection to rec, or clears it when rec is null. Selecting the record that is already
// selected does nothing, so the owner is not notified twice.
void ContainerUserSelect(HWND hwnd, PMINIRECORDCORE rec) {
  auto* old = static_cast<PMINIRECORDCORE>(
      QueryEmphasis(hwnd, reinterpret_cast<PMINIRECORDCORE>(CMA_FIRST), CRA_SELECTED));
  if (old == rec) return;
  // The new record comes first: if it is no longer inserted, the old selection stays as it was.
  if (rec && !LONGFROMMR(SetEmphasis(hwnd, rec, true, CRA_SELECTED | CRA_CURSORED))) return;
  if (old) {
    // Single selection has already cleared CRA_SELECTED on the old record; this also takes away
    // CRA_CURSORED. Both records are up to date before the first notification, so an owner that
    // queries the selection from its handler sees the new one.
    SetEmphasis(hwnd, old, false, CRA_SELECTED | CRA_CURSORED);
    Notify(hwnd, CN_EMPHASIS, MPFROMP(old));
  }
  if (rec) Notify(hwnd, CN_EMPHASIS, MPFROMP(rec));
}

void ContainerUserEnter(HWND hwnd, PMINIRECORDCORE rec) {
  // The empty function merely tests that the container exists; the lock is free again before the
  // owner is notified.
  if (WithCnr(hwnd, [](Cnr&) {})) Notify(hwnd, CN_ENTER, MPFROMP(rec));
}

MRESULT ContainerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
      std::lock_guard g(g_lock);
      // The style is stored only here, so selection-mode bits changed on the window later do not
      // affect SetEmphasis.
      g_cnrs[hwnd].style = cs ? cs->flStyle : 0;
      return nullptr;
    }
    case WM_DESTROY: {
      // Every record and column goes with the container.
      Cnr dead;
      {
        std::lock_guard g(g_lock);
        auto it = g_cnrs.find(hwnd);
        if (it != g_cnrs.end()) {
          // Moved out so that the blocks are freed when dead goes out of scope, after g_lock has
          // been released.
          dead = std::move(it->second);
          g_cnrs.erase(it);
        }
      }
      ForgetPresParams(hwnd);
      return nullptr;
    }
    case CM_ALLOCRECORD: return AllocRecords(hwnd, LONGFROMMP(mp1), LONGFROMMP(mp2));
    case CM_FREERECORD:
      return FreeRecords(hwnd, static_cast<PMINIRECORDCORE*>(mp1), SHORT1FROMMP(mp2));
    case CM_INSERTRECORD:
      return InsertRecords(hwnd, static_cast<PMINIRECORDCORE>(mp1),
                           static_cast<const RECORDINSERT*>(mp2));
    case CM_REMOVERECORD:
      return RemoveRecords(hwnd, static_cast<PMINIRECORDCORE*>(mp1), SHORT1FROMMP(mp2),
                           SHORT2FROMMP(mp2));
    case CM_QUERYRECORD:
      return QueryRecord(hwnd, static_cast<PMINIRECORDCORE>(mp1), SHORT1FROMMP(mp2));
    case CM_INVALIDATERECORD: {
      size_t n = ContainerRecordCount(hwnd);
      USHORT count = SHORT1FROMMP(mp2);
      auto* list = static_cast<PMINIRECORDCORE*>(mp1);
      if (count == 0) {
        if (n) CView().rowsChanged(hwnd, 0, n);
        return MRFROMLONG(TRUE);
      }
      if (!list) return MRFROMLONG(FALSE);
      // Stops at the first record that is not inserted; rows before it have already been reported
      // to the view.
      for (USHORT i = 0; i < count; ++i) {
        long k = ContainerIndexOf(hwnd, list[i]);
        if (k < 0) return MRFROMLONG(FALSE);
        CView().rowsChanged(hwnd, static_cast<size_t>(k), 1);
      }
      return MRFROMLONG(TRUE);
    }
    case CM_SETRECORDEMPHASIS:
      return SetEmphasis(hwnd, static_cast<PMINIRECORDCORE>(mp1), SHORT1FROMMP(mp2) != 0,
                         SHORT2FROMMP(mp2));
    case CM_QUERYRECORDEMPHASIS:
      return QueryEmphasis(hwnd, static_cast<PMINIRECORDCORE>(mp1), LONGFROMMP(mp2));
    case CM_ALLOCDETAILFIELDINFO: return AllocFields(hwnd, SHORT1FROMMP(mp1));
    case CM_INSERTDETAILFIELDINFO:
      return InsertFields(hwnd, static_cast<PFIELDINFO>(mp1),
                          static_cast<const FIELDINFOINSERT*>(mp2));
    case CM_REMOVEDETAILFIELDINFO:
      return RemoveFields(hwnd, static_cast<PFIELDINFO*>(mp1), SHORT1FROMMP(mp2),
                          SHORT2FROMMP(mp2));
    case CM_FREEDETAILFIELDINFO:
      return FreeFields(hwnd, static_cast<PFIELDINFO*>(mp1), SHORT1FROMMP(mp2));
    case CM_QUERYDETAILFIELDINFO:
      return QueryField(hwnd, static_cast<PFIELDINFO>(mp1), LONGFROMMP(mp2));
    case CM_SETCNRINFO: return SetCnrInfo(hwnd, static_cast<const CNRINFO*>(mp1), LONGFROMMP(mp2));
    case CM_QUERYCNRINFO: return QueryCnrInfo(hwnd, static_cast<PCNRINFO>(mp1), SHORT1FROMMP(mp2));
    case WM_CONTEXTMENU: {
      // mp1 the pointer's position in the window, mp2 TRUE when the pointer
      // (not the keyboard) asked; from the keyboard the selected record.
      PMINIRECORDCORE rec = nullptr;
      // The halves of mp1 are signed 16-bit values: without the cast, 0xFFFE would become 65534
      // instead of -2.
      POINTL ptl{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
      if (SHORT1FROMMP(mp2)) {
        rec = CView().recordAt(hwnd, ptl);
        Notify(hwnd, CN_CONTEXTMENU, MPFROMP(rec));
        return nullptr;
      }
      rec = static_cast<PMINIRECORDCORE>(
          QueryEmphasis(hwnd, reinterpret_cast<PMINIRECORDCORE>(CMA_FIRST), CRA_SELECTED));
      // The owner's menu opens at the point the keyboard's request names.
      WinMapWindowPoints(hwnd, HWND_DESKTOP, &ptl, 1);
      // Must be a named local: it has to last until Notify returns, because the owner opens its
      // menu during that call.
      KeyboardMenuPoint at(ptl);
      Notify(hwnd, CN_CONTEXTMENU, MPFROMP(rec));
      return nullptr;
    }
    case DM_DRAGOVER:
    case DM_DRAGLEAVE:
    case DM_DROP: return DragMessage(hwnd, msg, static_cast<PDRAGINFO>(mp1));
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace tw::core
