// The container's details list on the Qt backend, offscreen: rows shown
// from the core's records, one row added without reading the rest, the
// right button asking for the menu with the row under it, drags naming the
// row, presentation parameters, and the decorated frame it sits in.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/container.h"
#include "platform/core/drag.h"
#include "tests/platform/qt/qtfixture.h"

using namespace qttest;
using twtest::Recorder;

namespace {

struct Row {
  MINIRECORDCORE core;
  PSZ pszMore;
};

class ContainerGui : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    Recorder::Register(pm.hab);
    Recorder::Reset();
    Recorder::Only({WM_CONTROL});
    owner = Recorder::Create(HWND_OBJECT, 1, 0, 0);
    frame = CreateFrame("Queue View", 0xC3B, 0, 0, 0, 0, 0);
    cnr = WinCreateWindow(frame, WC_CONTAINER, nullptr, WS_VISIBLE | 0x6C, 0, 0, 0, 0, owner,
                          HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    ASSERT_TRUE(cnr);
    auto* f = static_cast<PFIELDINFO>(Send(CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(2), nullptr));
    f->flData = CFA_STRING | CFA_SEPARATOR;
    f->pTitleData = const_cast<char*>("Song Name");
    f->offStruct = offsetof(MINIRECORDCORE, pszIcon);
    f->pNextFieldInfo->flData = CFA_STRING;
    f->pNextFieldInfo->pTitleData = const_cast<char*>("Information");
    f->pNextFieldInfo->offStruct = offsetof(Row, pszMore);
    FIELDINFOINSERT fii{sizeof fii, reinterpret_cast<PFIELDINFO>(CMA_END), TRUE, 2};
    Send(CM_INSERTDETAILFIELDINFO, f, &fii);
    CNRINFO ci{};
    ci.cb = sizeof ci;
    ci.flWindowAttr = CV_DETAIL | CA_DETAILSVIEWTITLES;
    Send(CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
    WinSetWindowPos(frame, HWND_TOP, 50, 50, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    tree = tw::qt::WidgetOf(cnr)->findChild<QTreeView*>();
    ASSERT_TRUE(tree);
  }
  void TearDown() override {
    if (frame) WinDestroyWindow(frame);
    WinDestroyWindow(owner);
    Recorder::Reset();
  }
  MRESULT Send(ULONG msg, MPARAM mp1, MPARAM mp2) { return WinSendMsg(cnr, msg, mp1, mp2); }
  // Appends rows named name0, name1 ... (after: a row to follow instead).
  std::vector<Row*> Add(int n, const char* prefix = "song", PMINIRECORDCORE after = nullptr) {
    std::vector<Row*> rows;
    auto* r = static_cast<Row*>(
        Send(CM_ALLOCRECORD, MPFROMLONG(sizeof(Row) - sizeof(MINIRECORDCORE)), MPFROMLONG(n)));
    for (int i = 0; i < n; ++i, r = reinterpret_cast<Row*>(r->core.preccNextRecord)) {
      names.push_back(std::string(prefix) + std::to_string(i) + ".mp3");
      rows.push_back(r);
    }
    // The names live in the fixture, as a program's strings live with its data.
    for (int i = 0; i < n; ++i) {
      rows[i]->core.pszIcon = const_cast<PSZ>(names[names.size() - n + i].c_str());
      rows[i]->core.hptrIcon = WinQuerySysPointer(HWND_DESKTOP, SPTR_FILE, FALSE);
      rows[i]->pszMore = const_cast<PSZ>("---");
    }
    RECORDINSERT ri{sizeof ri, after ? after : reinterpret_cast<PMINIRECORDCORE>(CMA_END),
                    nullptr,   TRUE,
                    CMA_TOP,   static_cast<ULONG>(n)};
    Send(CM_INSERTRECORD, rows[0], &ri);
    return rows;
  }
  QString Cell(int row, int col) { return tree->model()->index(row, col).data().toString(); }
  // The container window's point (platform coordinates) over a row.
  POINTL OverRow(int row) {
    QRect r = tree->visualRect(tree->model()->index(row, 0));
    QWidget* w = tw::qt::WidgetOf(cnr);
    QPoint p = tree->viewport()->mapTo(w, r.center());
    return POINTL{p.x(), w->height() - 1 - p.y()};
  }
  void RightClick(QPoint vp) {
    QMouseEvent press(QEvent::MouseButtonPress, vp, tree->viewport()->mapToGlobal(vp),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, vp, tree->viewport()->mapToGlobal(vp));
    QApplication::sendEvent(tree->viewport(), &menu);
  }
  std::vector<std::string> names{};
  HWND owner = 0, frame = 0, cnr = 0;
  QTreeView* tree = nullptr;
};

uintptr_t Ctl(USHORT code) {
  return reinterpret_cast<uintptr_t>(MPFROM2SHORT(FID_CLIENT, code));
}

TEST_F(ContainerGui, RowsShowTheRecordsWithTheFileIcon) {
  names.reserve(16);
  Add(3);
  ASSERT_EQ(tree->model()->rowCount(), 3);
  EXPECT_EQ(Cell(1, 0), QStringLiteral("song1.mp3"));
  EXPECT_EQ(Cell(2, 1), QStringLiteral("---"));
  EXPECT_EQ(tree->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Information"));
  EXPECT_FALSE(tree->isHeaderHidden());
  QIcon icon = tree->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
  EXPECT_FALSE(icon.isNull());
  EXPECT_TRUE(tree->model()->index(0, 1).data(Qt::DecorationRole).isNull());
  // Width 0: the first column is as wide as its text and the icon.
  QFontMetrics fm(tree->font());
  EXPECT_GE(tree->columnWidth(0), fm.horizontalAdvance(QStringLiteral("song0.mp3")) + 16);
  // Nothing to edit, one row at a time.
  EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(tree->selectionMode(), QAbstractItemView::SingleSelection);
  // Control characters of a name show as '?', as a file listing shows them.
  Add(1, "tab\there\x1b[1m");
  EXPECT_EQ(Cell(3, 0), QStringLiteral("tab?here?[1m0.mp3"));
}

TEST_F(ContainerGui, OneRowMoreIsOneRowForTheList) {
  names.reserve(5016);
  std::vector<Row*> rows = Add(5000);
  int resets = 0, inserted = 0, at = -1;
  QObject::connect(tree->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int last) {
                     inserted += last - first + 1;
                     at = first;
                   });
  Add(1, "after", &rows[1]->core);
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(Cell(2, 0), QStringLiteral("after0.mp3"));
  PMINIRECORDCORE r = &rows[0]->core;
  Send(CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
  EXPECT_EQ(tree->model()->rowCount(), 5000);
  EXPECT_EQ(Cell(0, 0), QStringLiteral("song1.mp3"));
  EXPECT_EQ(resets, 0);
}

// A queue once held a long name: when that row goes, or every row goes,
// the columns narrow again and the next ones stay in sight.
TEST_F(ContainerGui, ColumnsNarrowWhenTheirWidestRowGoes) {
  names.reserve(16);
  std::vector<Row*> rows = Add(3);
  const int narrow = tree->columnWidth(0);
  // Two rows of the same long name ("...number 0.mp3" and "...number 1.mp3").
  std::vector<Row*> wide = Add(2, "a very very very very very very very long song name number ");
  const int broad = tree->columnWidth(0);
  EXPECT_GT(broad, narrow + 100);
  PMINIRECORDCORE r = &rows[0]->core;
  Send(CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
  EXPECT_EQ(tree->columnWidth(0), broad);  // a narrow row went: no change
  r = &wide[0]->core;
  Send(CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
  EXPECT_EQ(tree->columnWidth(0), broad);  // the other long name is still there
  r = &wide[1]->core;
  Send(CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
  EXPECT_EQ(tree->columnWidth(0), narrow);
  Add(1, "a very very very very very very very long song name number ");
  PMINIRECORDCORE all = &rows[1]->core;
  Send(CM_REMOVERECORD, &all, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
  ASSERT_EQ(tree->model()->rowCount(), 0);
  EXPECT_LT(tree->columnWidth(0), narrow);  // the title's width
  Add(2);
  EXPECT_EQ(tree->columnWidth(0), narrow);
}

// Rows whose names cannot be the widest are not shaped; the column is as
// wide as the widest name all the same, whichever the order and whatever
// kerning and ligatures do to a name.
TEST_F(ContainerGui, ColumnIsAsWideAsItsWidestNameInAnyOrder) {
  const std::vector<std::string> prefixes = {"AVAVAVAVAVAVAV",
                                             "To Ta Ty Te Yo",
                                             "WAVE WAVE",
                                             "fi ffi fl ffl office",
                                             "iiiiiiiiiiiiiiii",
                                             "llllllllllll",
                                             "MMMMMMMM",
                                             "\xc3\x86sop \xc5\x92uvre",
                                             "caf\xc3\xa9 d\xc3\xa9j\xc3\xa0",
                                             "1111111111",
                                             "a.b,c;d:e",
                                             "LT AY PA"};
  QFontMetrics fm(tree->font());
  size_t widest = 0;
  for (size_t i = 1; i < prefixes.size(); ++i)
    if (fm.horizontalAdvance(QString::fromStdString(prefixes[i] + "0.mp3")) >
        fm.horizontalAdvance(QString::fromStdString(prefixes[widest] + "0.mp3")))
      widest = i;
  names.reserve(4 * prefixes.size());
  std::vector<Row*> alone = Add(1, prefixes[widest].c_str());
  const int expected = tree->columnWidth(0);
  for (bool widestFirst : {true, false}) {
    PMINIRECORDCORE all = &alone[0]->core;
    Send(CM_REMOVERECORD, &all, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
    ASSERT_EQ(tree->model()->rowCount(), 0);
    std::vector<size_t> order;
    for (size_t i = 0; i < prefixes.size(); ++i)
      if (i != widest) order.push_back(i);
    order.insert(widestFirst ? order.begin() : order.end(), widest);
    // One row at a time, as songs come, and the first kept for the clearing.
    for (size_t k = 0; k < order.size(); ++k) {
      std::vector<Row*> r = Add(1, prefixes[order[k]].c_str());
      if (k == 0) alone = r;
    }
    EXPECT_EQ(tree->columnWidth(0), expected) << (widestFirst ? "widest first" : "widest last");
  }
}

TEST_F(ContainerGui, RightButtonAsksForTheMenuWithTheRowUnderIt) {
  names.reserve(16);
  std::vector<Row*> rows = Add(3);
  Settle();
  RightClick(tree->visualRect(tree->model()->index(2, 0)).center());
  RightClick(QPoint(5, tree->viewport()->height() - 3));  // below the last row
  Settle();
  EXPECT_MESSAGES("two right clicks",
                  {{1, WM_CONTROL, Ctl(CN_CONTEXTMENU), reinterpret_cast<uintptr_t>(rows[2]), true},
                   {1, WM_CONTROL, Ctl(CN_CONTEXTMENU), 0, true}});
  // The right button selects nothing; the left one selects the row.
  EXPECT_EQ(Send(CM_QUERYRECORDEMPHASIS, reinterpret_cast<PMINIRECORDCORE>(CMA_FIRST),
                 MPFROMLONG(CRA_SELECTED)),
            nullptr);
  Recorder::Clear();
  QPoint vp = tree->visualRect(tree->model()->index(1, 0)).center();
  QMouseEvent press(QEvent::MouseButtonPress, vp, tree->viewport()->mapToGlobal(vp), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &press);
  EXPECT_TRUE(rows[1]->core.flRecordAttr & CRA_SELECTED);
  EXPECT_MESSAGES("left click",
                  {{1, WM_CONTROL, Ctl(CN_EMPHASIS), reinterpret_cast<uintptr_t>(rows[1]), true}});
  // The core's selection shows in the list.
  Send(CM_SETRECORDEMPHASIS, rows[0], MPFROM2SHORT(TRUE, CRA_SELECTED));
  EXPECT_TRUE(tree->selectionModel()->isRowSelected(0, QModelIndex()));
  EXPECT_FALSE(tree->selectionModel()->isRowSelected(1, QModelIndex()));
}

TEST_F(ContainerGui, DragsNameTheRowUnderThePointer) {
  names.reserve(16);
  std::vector<Row*> rows = Add(3);
  Settle();
  PMINIRECORDCORE seen = reinterpret_cast<PMINIRECORDCORE>(1);
  Recorder::Reply(WM_CONTROL, [&](HWND, MPARAM, MPARAM mp2) -> MRESULT {
    seen = static_cast<PCNRDRAGINFO>(mp2)->pRecord;
    return MRFROM2SHORT(DOR_DROP, DO_UNKNOWN);
  });
  std::vector<tw::drag::DragFile> files{{"C:\\music\\", "x.mp3"}};
  POINTL p = OverRow(1);
  WinMapWindowPoints(cnr, HWND_DESKTOP, &p, 1);
  EXPECT_TRUE(tw::drag::DragOver(cnr, files, p));
  EXPECT_EQ(seen, &rows[1]->core);
  POINTL below = OverRow(2);
  below.y -= 3 * tree->visualRect(tree->model()->index(2, 0)).height();
  WinMapWindowPoints(cnr, HWND_DESKTOP, &below, 1);
  tw::drag::Drop(cnr, files, below);
  EXPECT_EQ(seen, nullptr);
}

TEST_F(ContainerGui, PresentationParametersAndSourceEmphasisShow) {
  names.reserve(16);
  std::vector<Row*> rows = Add(2);
  ULONG grey = 0x00CCCCCC;
  WinSetPresParam(cnr, PP_FONTNAMESIZE, 7, const_cast<char*>("8.Helv"));
  WinSetPresParam(cnr, PP_BACKGROUNDCOLOR, 4, &grey);
  // "8.Helv" is the layer's sans at no less than the screen's dialog font.
  EXPECT_EQ(tree->font().family(), tw::qt::DefaultFont().family());
  EXPECT_GE(tree->font().pixelSize(), tw::qt::DialogFont().pixelSize());
  Settle();
  QRect row0 = tree->visualRect(tree->model()->index(0, 0));
  QImage plain = tree->viewport()->grab().toImage();
  EXPECT_EQ(plain.pixel(tree->viewport()->width() - 5, tree->viewport()->height() - 5) & 0xFFFFFF,
            grey);
  Send(CM_SETRECORDEMPHASIS, rows[0], MPFROM2SHORT(TRUE, CRA_SOURCE));
  Settle();
  QImage marked = tree->viewport()->grab().toImage();
  // A dotted outline along the row's top edge.
  int dark = 0;
  for (int x = row0.left(); x < row0.left() + 40; ++x)
    if (qGray(marked.pixel(x, row0.top())) < 100) ++dark;
  EXPECT_GT(dark, 5);
  Send(CM_SETRECORDEMPHASIS, rows[0], MPFROM2SHORT(FALSE, CRA_SOURCE));
  Send(CM_SETRECORDEMPHASIS, nullptr, MPFROM2SHORT(TRUE, CRA_SOURCE));
  Settle();
  QImage whole = tree->viewport()->grab().toImage();
  dark = 0;
  for (int y = 10; y < whole.height() - 10; ++y)
    if (qGray(whole.pixel(1, y)) < 100) ++dark;
  EXPECT_GT(dark, 5);
}

TEST_F(ContainerGui, TheFrameIsADecoratedResizableWindowThatTakesItsClientAlong) {
  QWidget* top = tw::qt::WidgetOf(frame);
  ASSERT_TRUE(top && top->isWindow());
  EXPECT_TRUE(top->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(top->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));  // resizable
  SWP swp;
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 500, 350, SWP_SIZE);
  WinQueryWindowPos(cnr, &swp);
  EXPECT_EQ(swp.cx, 500);
  EXPECT_EQ(swp.cy, 350);
  // The frame's focus is the list's.
  EXPECT_EQ(top->focusProxy(), tw::qt::WidgetOf(cnr));
  names.reserve(16);
  Add(2);
  WinDestroyWindow(frame);
  frame = 0;
  EXPECT_FALSE(WinIsWindow(0, cnr));
  EXPECT_EQ(tw::core::ContainerRecordCount(cnr), 0u);
}

}  // namespace
