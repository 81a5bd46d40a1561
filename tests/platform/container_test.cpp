// The container control on the null backend: records and columns it owns,
// its own order, emphasis, the notifications its owner gets, and the row
// changes a presentation is told of.
#include "platform/core/container.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/controls.h"
#include "platform/core/drag.h"
#include "platform/os2.h"
#include "tests/support/recorder.h"

using twtest::Recorder;

namespace {

// Drives a container through the messages a program would send and checks it from three sides: the
// replies, the WM_CONTROL notifications its owner records, and the row changes reported to a view
// that only logs them. The fixture's helpers wrap the record messages, so most tests fill the
// container, clear the view's log and then compare rows and log after each step. Hit tests are
// answered by the view as well, which lets a test decide which record lies under a point. The menu
// registered here serves the popup test.
const TWMENUITEM kMenuItems[] = {{0, 1, "Play Now!", MIS_TEXT}};
const TWMENUTEMPLATE kMenus[] = {{7200, kMenuItems, std::size(kMenuItems)}};
TW_RESOURCES(RegisterContainerMenus) {
  TwRegisterMenus(kMenus, std::size(kMenus));
}

// The core must stay the first member: records are cast both ways between Row and MINIRECORDCORE.
struct Row {
  MINIRECORDCORE core;
  PSZ pszText;
  PSZ pszMore;
};
// CM_ALLOCRECORD is told only the bytes that follow the core, here the two text pointers.
constexpr ULONG kExtra = sizeof(Row) - sizeof(MINIRECORDCORE);

// Logs the row changes and answers hit tests from a table.
class TestView : public tw::core::ContainerView {
 public:
  // An entry reads as sign, index, "x", count: "+0x3" is three rows inserted at index 0, not a
  // hexadecimal number.
  void beginInsertRows(HWND, size_t index, size_t count) override {
    log.push_back("+" + std::to_string(index) + "x" + std::to_string(count));
  }
  void beginRemoveRows(HWND, size_t index, size_t count) override {
    log.push_back("-" + std::to_string(index) + "x" + std::to_string(count));
  }
  void rowsChanged(HWND, size_t index, size_t) override {
    log.push_back("~" + std::to_string(index));
  }
  // The answer does not depend on the point. The point is kept so that a test can check which
  // coordinates the container asked with.
  PMINIRECORDCORE recordAt(HWND, POINTL ptl) override {
    lastPoint = ptl;
    return hit;
  }
  std::vector<std::string> log;
  PMINIRECORDCORE hit = nullptr;
  POINTL lastPoint{-1, -1};
};

// The order and search parameters take either a record or one of these constants cast to a
// pointer.
PMINIRECORDCORE First() {
  return reinterpret_cast<PMINIRECORDCORE>(CMA_FIRST);
}
PMINIRECORDCORE End() {
  return reinterpret_cast<PMINIRECORDCORE>(CMA_END);
}

class Container : public ::testing::Test {
 protected:
  // The classes must be registered before a window of each is created, and the view is set first
  // so that it hears of the container from the start. The owner's id is 1, the first value in the
  // expected messages.
  void SetUp() override {
    tw::core::RegisterControlClasses();
    tw::core::SetContainerView(&view);
    Recorder::Register(pm.hab);
    Recorder::Reset();
    Recorder::Only({WM_CONTROL});
    owner = Recorder::Create(HWND_DESKTOP, 1);
    cnr = WinCreateWindow(owner, WC_CONTAINER, nullptr,
                          WS_VISIBLE | CCS_SINGLESEL | CCS_READONLY | CCS_MINIRECORDCORE, 0, 0, 200,
                          100, owner, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    ASSERT_TRUE(cnr);
  }
  void TearDown() override {
    // The container is a child of the owner and is destroyed with it, while the view is still set.
    WinDestroyWindow(owner);
    tw::core::SetContainerView(nullptr);
    Recorder::Reset();
  }
  MRESULT Send(ULONG msg, MPARAM mp1, MPARAM mp2) { return WinSendMsg(cnr, msg, mp1, mp2); }
  Row* Alloc(ULONG n) {
    return reinterpret_cast<Row*>(Send(CM_ALLOCRECORD, MPFROMLONG(kExtra), MPFROMLONG(n)));
  }
  // The new records go after order, or at the place that CMA_FIRST or CMA_END names. The reply is
  // the number of records now in the container, or 0 when the insertion is refused.
  LONG Insert(Row* first, PMINIRECORDCORE order, ULONG n) {
    RECORDINSERT ri{sizeof ri, order, nullptr, TRUE, CMA_TOP, n};
    return static_cast<LONG>(LONGFROMMR(Send(CM_INSERTRECORD, first, &ri)));
  }
  LONG Remove(PMINIRECORDCORE r, USHORT flags) {
    // The message takes an array of record pointers, here an array of one. The reply is the number
    // of records left, or -1 on an error, hence the signed cast.
    return static_cast<LONG>(LONGFROMMR(Send(CM_REMOVERECORD, &r, MPFROM2SHORT(1, flags))));
  }
  // The texts of the rows in the container's order.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    auto* r = static_cast<Row*>(Send(CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, 0)));
    // Each step asks the container for the next record instead of following preccNextRecord, so
    // the result is the container's own order even after the caller has changed the links.
    for (; r; r = static_cast<Row*>(Send(CM_QUERYRECORD, r, MPFROM2SHORT(CMA_NEXT, 0))))
      out.push_back(r->pszText ? r->pszText : "?");
    return out;
  }
  // Makes n records named by names and appends them.
  std::vector<Row*> Fill(std::vector<const char*> names) {
    std::vector<Row*> rows;
    Row* r = Alloc(static_cast<ULONG>(names.size()));
    for (const char* n : names) {
      // The record keeps the pointer itself, so a name must live as long as the record; the tests
      // pass string literals.
      r->pszText = const_cast<PSZ>(n);
      rows.push_back(r);
      r = reinterpret_cast<Row*>(r->core.preccNextRecord);
    }
    // The whole chain goes in with one message. It starts at rows[0], so names must not be empty.
    Insert(rows[0], End(), static_cast<ULONG>(rows.size()));
    return rows;
  }
  twtest::Pm pm;
  TestView view;
  HWND owner = 0, cnr = 0;
};

TEST_F(Container, AllocatedRecordsAreLinkedZeroedAndSized) {
  Row* r = Alloc(3);
  ASSERT_TRUE(r);
  int n = 0;
  for (PMINIRECORDCORE p = &r->core; p; p = p->preccNextRecord, ++n) {
    // cb covers the core alone; the extra bytes asked for are not counted in it.
    EXPECT_EQ(p->cb, sizeof(MINIRECORDCORE));
    EXPECT_EQ(p->flRecordAttr, 0u);
    EXPECT_EQ(reinterpret_cast<Row*>(p)->pszText, nullptr);
  }
  EXPECT_EQ(n, 3);
  // Asking for no records gives null, not an empty chain.
  EXPECT_EQ(Send(CM_ALLOCRECORD, MPFROMLONG(kExtra), MPFROMLONG(0)), nullptr);
}

TEST_F(Container, OrderFollowsInsertionNotTheCallersLinks) {
  std::vector<Row*> rows = Fill({"a", "b", "c"});
  // Three records inserted by one message are one change for the view, not three.
  EXPECT_EQ(view.log, (std::vector<std::string>{"+0x3"}));
  view.log.clear();
  // After a record, first, at the end: one row each for the presentation.
  Row* x = Alloc(1);
  x->pszText = const_cast<PSZ>("x");
  x->core.preccNextRecord = &rows[2]->core;  // the caller's link; not read for one record
  EXPECT_EQ(Insert(x, &rows[0]->core, 1), 4);
  Row* y = Alloc(1);
  y->pszText = const_cast<PSZ>("y");
  EXPECT_EQ(Insert(y, First(), 1), 5);
  Row* z = Alloc(1);
  z->pszText = const_cast<PSZ>("z");
  EXPECT_EQ(Insert(z, End(), 1), 6);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"y", "a", "x", "b", "c", "z"}));
  // From a, b, c: x goes after a, at index 1; y goes first, at index 0; z is then appended behind
  // five rows, at index 5.
  EXPECT_EQ(view.log, (std::vector<std::string>{"+1x1", "+0x1", "+5x1"}));
  rows[0]->core.preccNextRecord = nullptr;  // the caller may relink as it likes
  EXPECT_EQ(Rows().size(), 6u);
  EXPECT_EQ(Send(CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_LAST, 0)), &z->core);
  EXPECT_EQ(Send(CM_QUERYRECORD, &y->core, MPFROM2SHORT(CMA_PREV, 0)), nullptr);
}

TEST_F(Container, BadRecordsAreErrorsThatChangeNothing) {
  std::vector<Row*> rows = Fill({"a", "b"});
  Row* loose = Alloc(1);
  view.log.clear();
  // A record on the stack that CM_ALLOCRECORD never made, so the container does not know it.
  Row stranger{};
  struct Case {
    const char* what;
    Row* rec;
    PMINIRECORDCORE order;
  } cases[] = {
      {"inserted twice", rows[0], End()},
      {"not the container's", &stranger, End()},
      {"after a record not inserted", loose, &stranger.core},
      {"after a loose record", loose, &loose->core},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Insert(c.rec, c.order, 1), 0);
  }
  // A count that runs past the end of the chain (here by billions).
  for (ULONG n : {2ul, 0xFFFFFFFFul}) {
    SCOPED_TRACE(n);
    loose->core.preccNextRecord = nullptr;
    EXPECT_EQ(Insert(loose, End(), n), 0);
  }
  EXPECT_EQ(Remove(&stranger.core, CMA_FREE), -1);
  EXPECT_EQ(Remove(&loose->core, CMA_FREE), -1);
  // The first record of the pair is valid and the second is not. The call must fail as a whole:
  // "a" and "b" are both still listed below, and the view is told nothing.
  PMINIRECORDCORE pair[] = {&rows[1]->core, &stranger.core};
  EXPECT_EQ(static_cast<LONG>(LONGFROMMR(
                Send(CM_REMOVERECORD, pair, MPFROM2SHORT(2, CMA_FREE | CMA_INVALIDATE)))),
            -1);
  EXPECT_EQ(Send(CM_QUERYRECORD, &stranger.core, MPFROM2SHORT(CMA_NEXT, 0)), nullptr);
  EXPECT_EQ(Send(CM_SETRECORDEMPHASIS, &stranger.core, MPFROM2SHORT(TRUE, CRA_SOURCE)), nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(view.log.empty());
}

TEST_F(Container, RemovingOneOrAllRecords) {
  std::vector<Row*> rows = Fill({"a", "b", "c", "d"});
  view.log.clear();
  EXPECT_EQ(Remove(&rows[1]->core, CMA_FREE | CMA_INVALIDATE), 3);
  // Without CMA_FREE the record stays the caller's to insert again.
  EXPECT_EQ(Remove(&rows[0]->core, CMA_INVALIDATE), 2);
  EXPECT_EQ(Insert(rows[0], End(), 1), 3);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"c", "d", "a"}));
  // A freed record is gone: naming it again is an error.
  EXPECT_EQ(Remove(&rows[1]->core, CMA_FREE), -1);
  // A count of 0 means every record, whatever the array holds. That is why the same pointer can be
  // passed again after its record is freed; the container is then empty and the reply is 0 once
  // more.
  PMINIRECORDCORE root = &rows[2]->core;
  EXPECT_EQ(LONGFROMMR(Send(CM_REMOVERECORD, &root, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE))),
            0u);
  EXPECT_TRUE(Rows().empty());
  // Removing b from a, b, c, d is index 1; a is then index 0; a comes back behind c and d at index
  // 2; the last call removes all three rows from index 0.
  EXPECT_EQ(view.log, (std::vector<std::string>{"-1x1", "-0x1", "+2x1", "-0x3"}));
  EXPECT_EQ(LONGFROMMR(Send(CM_REMOVERECORD, &root, MPFROM2SHORT(0, CMA_FREE))), 0u);
}

TEST_F(Container, ColumnsAndSettings) {
  auto* f = static_cast<PFIELDINFO>(Send(CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(2), nullptr));
  ASSERT_TRUE(f && f->pNextFieldInfo && !f->pNextFieldInfo->pNextFieldInfo);
  EXPECT_EQ(f->cb, sizeof(FIELDINFO));
  const char* titles[] = {"Name", "More"};
  // One column reads a field of the core and the other a field of the extra bytes: offStruct
  // counts from the start of the record, so both work the same way.
  ULONG offsets[] = {offsetof(MINIRECORDCORE, pszIcon), offsetof(Row, pszMore)};
  int i = 0;
  for (PFIELDINFO p = f; p; p = p->pNextFieldInfo, ++i) {
    p->flData = CFA_STRING | CFA_SEPARATOR;
    p->flTitle = CFA_LEFT | CFA_FIREADONLY;
    p->pTitleData = const_cast<char*>(titles[i]);
    p->offStruct = offsets[i];
  }
  FIELDINFOINSERT fii{sizeof fii, reinterpret_cast<PFIELDINFO>(CMA_END), TRUE, 2};
  // The reply is the number of columns now in the container. Inserting the same chain again is
  // refused with 0 and adds nothing, as the count of 2 fields below confirms.
  EXPECT_EQ(LONGFROMMR(Send(CM_INSERTDETAILFIELDINFO, f, &fii)), 2u);
  EXPECT_EQ(LONGFROMMR(Send(CM_INSERTDETAILFIELDINFO, f, &fii)), 0u);  // already in

  CNRINFO ci{};
  ci.cb = sizeof ci;
  ci.pszCnrTitle = const_cast<PSZ>("Title");
  ci.flWindowAttr = CV_DETAIL | CA_TITLESEPARATOR | CA_DETAILSVIEWTITLES;
  ci.xVertSplitbar = 220;
  ci.pFieldInfoLast = f;
  // Only the fields named in this mask are set from the structure.
  ULONG all = CMA_CNRTITLE | CMA_FLWINDOWATTR | CMA_XVERTSPLITBAR | CMA_PFIELDINFOLAST;
  EXPECT_TRUE(LONGFROMMR(Send(CM_SETCNRINFO, &ci, MPFROMLONG(all))));
  ci.pSortRecord = reinterpret_cast<PVOID>(&ci);  // no sorting here
  EXPECT_FALSE(LONGFROMMR(Send(CM_SETCNRINFO, &ci, MPFROMLONG(CMA_PSORTRECORD))));

  Row* r = Alloc(1);
  r->core.pszIcon = const_cast<PSZ>("song.mp3");
  r->pszMore = const_cast<PSZ>("---");
  Insert(r, End(), 1);
  CNRINFO got{};
  // The reply is the number of bytes filled in, so passing the full size must give the full size
  // back.
  EXPECT_EQ(LONGFROMMR(Send(CM_QUERYCNRINFO, &got, MPFROMSHORT(sizeof got))), sizeof got);
  EXPECT_STREQ(got.pszCnrTitle, "Title");
  // The literal pins the numeric value of the three view flags set above, which a comparison with
  // the same names would not do.
  EXPECT_EQ(got.flWindowAttr, 0x8408u);
  EXPECT_EQ(got.xVertSplitbar, 220);
  EXPECT_EQ(got.cRecords, 1u);
  EXPECT_EQ(got.cFields, 2u);
  EXPECT_EQ(got.pFieldInfoLast, f);
  auto cols = tw::core::ContainerColumns(cnr);
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[1].title, "More");
  EXPECT_EQ(tw::core::ContainerCellText(&r->core, cols[0]), "song.mp3");
  EXPECT_EQ(tw::core::ContainerCellText(&r->core, cols[1]), "---");
}

TEST_F(Container, SourceEmphasisOnARecordOrOnTheContainer) {
  std::vector<Row*> rows = Fill({"a", "b", "c"});
  // The search starts at the first record and gives null when no record has the emphasis.
  auto query = [&] { return Send(CM_QUERYRECORDEMPHASIS, First(), MPFROMLONG(CRA_SOURCE)); };
  EXPECT_EQ(query(), nullptr);
  EXPECT_TRUE(LONGFROMMR(Send(CM_SETRECORDEMPHASIS, rows[1], MPFROM2SHORT(TRUE, CRA_SOURCE))));
  EXPECT_EQ(query(), rows[1]);
  EXPECT_EQ(rows[1]->core.flRecordAttr, CRA_SOURCE);
  EXPECT_TRUE(LONGFROMMR(Send(CM_SETRECORDEMPHASIS, rows[1], MPFROM2SHORT(FALSE, CRA_SOURCE))));
  EXPECT_EQ(query(), nullptr);
  // The container itself: not a record, so the query finds none.
  EXPECT_TRUE(LONGFROMMR(Send(CM_SETRECORDEMPHASIS, nullptr, MPFROM2SHORT(TRUE, CRA_SOURCE))));
  EXPECT_TRUE(tw::core::ContainerQuerySettings(cnr).sourceOnContainer);
  EXPECT_EQ(query(), nullptr);
  EXPECT_TRUE(LONGFROMMR(Send(CM_SETRECORDEMPHASIS, nullptr, MPFROM2SHORT(FALSE, CRA_SOURCE))));
  EXPECT_FALSE(tw::core::ContainerQuerySettings(cnr).sourceOnContainer);
}

TEST_F(Container, SingleSelectionAndItsNotifications) {
  std::vector<Row*> rows = Fill({"a", "b", "c"});
  tw::core::ContainerUserSelect(cnr, &rows[0]->core);
  tw::core::ContainerUserSelect(cnr, &rows[2]->core);
  EXPECT_FALSE(rows[0]->core.flRecordAttr & CRA_SELECTED);
  EXPECT_TRUE(rows[2]->core.flRecordAttr & CRA_SELECTED);
  tw::core::ContainerUserEnter(cnr, &rows[2]->core);
  auto ctl = [](USHORT code) {
    return reinterpret_cast<uintptr_t>(MPFROM2SHORT(FID_CLIENT, code));
  };
  auto rec = [&](int i) { return reinterpret_cast<uintptr_t>(rows[i]); };
  // Selecting a gives one notification. Selecting c gives two: a loses the emphasis first, then c
  // gains it. Enter adds one more.
  EXPECT_MESSAGES("select a, then c, then Enter", {{1, WM_CONTROL, ctl(CN_EMPHASIS), rec(0), true},
                                                   {1, WM_CONTROL, ctl(CN_EMPHASIS), rec(0), true},
                                                   {1, WM_CONTROL, ctl(CN_EMPHASIS), rec(2), true},
                                                   {1, WM_CONTROL, ctl(CN_ENTER), rec(2), true}});
  // CM_SETRECORDEMPHASIS keeps one selected record too.
  Send(CM_SETRECORDEMPHASIS, rows[1], MPFROM2SHORT(TRUE, CRA_SELECTED));
  EXPECT_FALSE(rows[2]->core.flRecordAttr & CRA_SELECTED);
  EXPECT_EQ(Send(CM_QUERYRECORDEMPHASIS, First(), MPFROMLONG(CRA_SELECTED)), rows[1]);
}

TEST_F(Container, ContextMenuAndDragsNameTheRecordUnderThePointer) {
  std::vector<Row*> rows = Fill({"a", "b"});
  // A start value that is neither null nor a record, so a notification that never came cannot pass
  // for one that named no record.
  PMINIRECORDCORE seen = reinterpret_cast<PMINIRECORDCORE>(1);
  USHORT code = 0;
  Recorder::Reply(WM_CONTROL, [&](HWND, MPARAM mp1, MPARAM mp2) -> MRESULT {
    code = SHORT2FROMMP(mp1);
    // The second parameter differs by code: for a context menu it is the record itself, for the
    // drag codes a CNRDRAGINFO that holds the record.
    if (code == CN_CONTEXTMENU) {
      seen = static_cast<PMINIRECORDCORE>(mp2);
      return nullptr;
    }
    auto* cdi = static_cast<PCNRDRAGINFO>(mp2);
    seen = cdi->pRecord;
    EXPECT_TRUE(DrgAccessDraginfo(cdi->pDragInfo));
    return MRFROM2SHORT(DOR_DROP, DO_UNKNOWN);
  });
  view.hit = &rows[1]->core;
  WinSendMsg(cnr, WM_CONTEXTMENU, MPFROM2SHORT(30, 40), MPFROMSHORT(TRUE));
  EXPECT_EQ(code, CN_CONTEXTMENU);
  EXPECT_EQ(seen, view.hit);
  EXPECT_EQ(view.lastPoint.x, 30);
  EXPECT_EQ(view.lastPoint.y, 40);
  // No record under the pointer: the owner is still notified, with null.
  view.hit = nullptr;
  WinSendMsg(cnr, WM_CONTEXTMENU, MPFROM2SHORT(30, 90), MPFROMSHORT(TRUE));
  EXPECT_EQ(seen, nullptr);

  std::vector<tw::drag::DragFile> files{{"C:\\music\\", "x.mp3"}};
  view.hit = &rows[0]->core;
  EXPECT_TRUE(tw::drag::DragOver(cnr, files, POINTL{10, 20}));
  EXPECT_EQ(code, CN_DRAGOVER);
  EXPECT_EQ(seen, view.hit);
  // The drop's point is the desktop's; the container window sits at 0, 0.
  EXPECT_EQ(view.lastPoint.x, 10);
  EXPECT_EQ(view.lastPoint.y, 20);
  // The view would still answer rows[0] here, so the null below shows that leaving names no record
  // whatever the hit test says.
  tw::drag::DragLeave(cnr, files, POINTL{0, 0});
  EXPECT_EQ(code, CN_DRAGLEAVE);
  EXPECT_EQ(seen, nullptr);
  view.hit = &rows[1]->core;
  tw::drag::Drop(cnr, files, POINTL{10, 20});
  EXPECT_EQ(code, CN_DROP);
  EXPECT_EQ(seen, view.hit);
  // After the drop no drag information may stay allocated.
  EXPECT_EQ(tw::drag::LiveCount(), 0u);
}

// The owner opens its popup menu at the pointer, as the queue view does.
// Asked for from the keyboard, the menu opens at the point the request
// names (the current row) instead: the pointer may be anywhere.
TEST_F(Container, AMenuAskedForFromTheKeyboardOpensAtTheRequestsPoint) {
  std::vector<Row*> rows = Fill({"a", "b"});
  // The container sits at 0, 0 in its owner, so moving the owner to 100, 50 tells window points
  // from desktop points: 30, 40 in the container is 130, 90 on the desktop.
  WinSetWindowPos(owner, 0, 100, 50, 300, 200, SWP_MOVE | SWP_SIZE);
  HWND menu = WinLoadMenu(HWND_OBJECT, 0, 7200);
  ASSERT_TRUE(menu);
  Recorder::Reply(WM_CONTROL, [&](HWND, MPARAM mp1, MPARAM) -> MRESULT {
    if (SHORT2FROMMP(mp1) == CN_CONTEXTMENU)
      WinPopupMenu(HWND_DESKTOP, owner, menu, 900, 700, 0, PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2);
    return nullptr;
  });
  POINTL shownAt{-1, -1};
  // The answerer takes the place of a shown menu and records where it would have opened. The owner
  // asks for 900, 700 in both cases, so only the container can have changed the point.
  tw::core::SetPopupMenuAnswerer([&](const tw::core::PopupMenuRequest& r) -> ULONG {
    shownAt = r.ptlDesktop;
    return 0;
  });
  Send(CM_SETRECORDEMPHASIS, rows[1], MPFROM2SHORT(TRUE, CRA_SELECTED));
  struct Case {
    const char* what;
    BOOL pointer;
    LONG wantX, wantY;
  } cases[] = {
      {"by the pointer", TRUE, 900, 700},
      {"from the keyboard", FALSE, 100 + 30, 50 + 40},
  };
  for (const Case& c : cases) {
    WinSendMsg(cnr, WM_CONTEXTMENU, MPFROM2SHORT(30, 40), MPFROMSHORT(c.pointer));
    EXPECT_EQ(shownAt.x, c.wantX) << c.what;
    EXPECT_EQ(shownAt.y, c.wantY) << c.what;
  }
  // Once the request is handled, menus open where they are asked to.
  WinPopupMenu(HWND_DESKTOP, owner, menu, 900, 700, 0, PU_MOUSEBUTTON1);
  // The last case came from the keyboard, so this shows that its point does not carry over to a
  // later menu.
  EXPECT_EQ(shownAt.x, 900);
  // The answerer refers to a local variable, so it must be removed before the test returns.
  tw::core::SetPopupMenuAnswerer(nullptr);
  WinDestroyWindow(menu);
}

// A subclass sees every message, the container's own and the program's.
MRESULT EXPENTRY Counting(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The old procedure and the log are globals because a window procedure gets no pointer to the
// test.
PFNWP g_old = nullptr;
std::vector<ULONG> g_seen;
MRESULT EXPENTRY Counting(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  g_seen.push_back(msg);
  return g_old(hwnd, msg, mp1, mp2);
}

TEST_F(Container, SubclassedContainerKeepsWorking) {
  // The log is global, so messages from an earlier run would shift the indexes checked below.
  g_seen.clear();
  g_old = WinSubclassWindow(cnr, Counting);
  ASSERT_TRUE(g_old);
  std::vector<Row*> rows = Fill({"a"});
  view.hit = &rows[0]->core;
  WinSendMsg(cnr, WM_CONTEXTMENU, MPFROM2SHORT(1, 1), MPFROMSHORT(TRUE));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a"}));
  // Fill sends the first two messages and the test the third. The queries made by Rows come after
  // them, so these indexes are fixed.
  EXPECT_EQ(g_seen[0], static_cast<ULONG>(CM_ALLOCRECORD));
  EXPECT_EQ(g_seen[1], static_cast<ULONG>(CM_INSERTRECORD));
  EXPECT_EQ(g_seen[2], static_cast<ULONG>(WM_CONTEXTMENU));
  // The one recorded message is the context menu notification: the owner still hears from the
  // container through the subclass.
  EXPECT_EQ(Recorder::Log().size(), 1u);
}

}  // namespace
