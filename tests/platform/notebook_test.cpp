// Notebooks and the keyboard in dialogs on the null backend: pages and their
// windows, turning pages, activation of the page dialogs as the focus moves,
// Tab, the arrows in a radio group and Escape.
#include <iterator>
#include <vector>

#include "platform/core/controls.h"
#include "platform/core/wincore.h"
#include "platform/os2.h"
#include "tests/support/recorder.h"

using tw::core::DialogKey;
using tw::core::DialogUserKey;

namespace {

constexpr ULONG kBookDlg = 7101, kPageDlg = 7102, kEmptyDlg = 7103;
constexpr ULONG kBook = 401, kOk = 207;
constexpr ULONG kEntry = 10, kRadio1 = 11, kRadio2 = 12, kRadio3 = 13, kCheck = 14, kGreyed = 15;

constexpr ULONG kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;
const TWDLGITEM kBookItems[] = {
    {WC_NOTEBOOK, "", kBook, 0, 13, 200, 150,
     WS_VISIBLE | WS_TABSTOP | BKS_MAJORTABBOTTOM | BKS_TABBEDDIALOG},
    {WC_BUTTON, "OK", kOk, 0, 0, 40, 12, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
const TWDLGITEM kPageItems[] = {
    {WC_ENTRYFIELD, "", kEntry, 5, 100, 80, 8, WS_VISIBLE | WS_TABSTOP | ES_MARGIN},
    {WC_BUTTON, "One", kRadio1, 5, 80, 60, 10, kRadio | WS_GROUP | WS_TABSTOP},
    {WC_BUTTON, "Two", kRadio2, 5, 70, 60, 10, kRadio},
    {WC_BUTTON, "Three", kRadio3, 5, 60, 60, 10, kRadio},
    {WC_BUTTON, "Check", kCheck, 5, 40, 60, 10,
     WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX},
    {WC_BUTTON, "Greyed", kGreyed, 5, 30, 60, 10,
     WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX},
};
const TWDLGTEMPLATE kDialogs[] = {
    {kBookDlg, "Book", 10, 10, 200, 170, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU, kBookItems,
     std::size(kBookItems), kBook},
    {kPageDlg, "Page", 50, 0, 180, 120, 0, 0, kPageItems, std::size(kPageItems)},
    {kEmptyDlg, "Empty page", 0, 0, 100, 100, 0, 0, nullptr, 0},
};
TW_RESOURCES(RegisterBookDialogs) {
  TwRegisterDialogs(kDialogs, std::size(kDialogs));
}

struct Seen {
  ULONG dlg, msg, mp1;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen> g_seen;

// Logs activation and commands of the page dialogs and the book dialog.
MRESULT EXPENTRY LoggingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ULONG id = WinQueryWindowUShort(hwnd, QWS_ID);
  if (msg == WM_ACTIVATE || msg == WM_COMMAND) g_seen.push_back({id, msg, SHORT1FROMMP(mp1)});
  if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == BKN_PAGESELECTED) {
    auto* psn = static_cast<PAGESELECTNOTIFY*>(PVOIDFROMMP(mp2));
    g_seen.push_back({id, BKN_PAGESELECTED, psn->ulPageIdNew});
  }
  // Pages keep their commands, as the General page does.
  if (msg == WM_COMMAND && id != kBookDlg) return 0;
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class Notebook : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, LoggingDlgProc, 0, kBookDlg, nullptr);
    ASSERT_TRUE(dlg);
    book = WinWindowFromID(dlg, kBook);
    WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT(110, 30), MPFROMSHORT(BKA_MAJORTAB));
    // Two loaded pages around a page whose dialog does not exist.
    for (ULONG tmpl : {kPageDlg, 9999u, kEmptyDlg}) {
      HWND page = WinLoadDlg(dlg, HWND_DESKTOP, LoggingDlgProc, 0, tmpl, nullptr);
      ULONG id = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, nullptr,
                                       MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
      ASSERT_NE(id, 0u);
      WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(tmpl == kPageDlg ? "First" : "X"));
      WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page));
      ids.push_back(id);
      pages.push_back(page);
    }
    ASSERT_TRUE(pages[0] && !pages[1] && pages[2]);
    g_seen.clear();
  }
  void TearDown() override { WinDestroyWindow(dlg); }
  HWND Item(ULONG id) { return WinWindowFromID(pages[0], id); }
  HWND Focus() { return WinQueryFocus(HWND_DESKTOP); }
  void Press(DialogKey key) { DialogUserKey(Focus(), key); }

  twtest::Pm pm;
  HWND dlg = 0, book = 0;
  std::vector<ULONG> ids;
  std::vector<HWND> pages;
};

TEST_F(Notebook, PagesLiveInThePageAreaAndOnlyTheTopOneShows) {
  tw::core::NotebookInfo info;
  ASSERT_TRUE(tw::core::NotebookState(book, &info));
  ASSERT_EQ(info.pages.size(), 3u);
  EXPECT_EQ(info.top, ids[0]);  // the book opens on its first page
  EXPECT_EQ(info.pages[0].tab, "First");
  EXPECT_EQ(info.tabCx, 110);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_TOP, 0))), ids[0]);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGECOUNT, 0, 0)), 3u);

  // The page dialogs became the notebook's children, sized to the page area
  // above the tabs at the bottom.
  RECTL area;
  ASSERT_TRUE(SHORT1FROMMR(WinSendMsg(book, BKM_QUERYPAGERECT, MPFROMP(&area), 0)));
  RECTL rcBook;
  WinQueryWindowRect(book, &rcBook);
  EXPECT_GT(area.yBottom, 30);
  EXPECT_LT(area.yTop, rcBook.yTop);
  for (HWND page : {pages[0], pages[2]}) {
    EXPECT_EQ(WinQueryWindow(page, QW_PARENT), book);
    SWP swp;
    WinQueryWindowPos(page, &swp);
    EXPECT_EQ(swp.x, area.xLeft);
    EXPECT_EQ(swp.y, area.yBottom);
    EXPECT_EQ(swp.cx, area.xRight - area.xLeft);
    EXPECT_EQ(swp.cy, area.yTop - area.yBottom);
  }
  // Its controls keep their distance from the page's top: the entry field's
  // top edge stands 12 units (24 pixels) below it, as in the 120-unit
  // template, though the page area is taller.
  SWP page, entry;
  WinQueryWindowPos(pages[0], &page);
  WinQueryWindowPos(Item(kEntry), &entry);
  ASSERT_GT(page.cy, 240);
  EXPECT_EQ(page.cy - (entry.y + entry.cy), 24);
  EXPECT_EQ(entry.x, 10);
  EXPECT_TRUE(WinIsWindowVisible(pages[0]));
  EXPECT_FALSE(WinIsWindowVisible(pages[2]));

  // The page without a window turns like any other and shows nothing.
  tw::core::NotebookUserTurn(book, ids[1]);
  EXPECT_FALSE(WinIsWindowVisible(pages[0]));
  EXPECT_FALSE(WinIsWindowVisible(pages[2]));
  tw::core::NotebookUserTurn(book, ids[2]);
  EXPECT_TRUE(WinIsWindowVisible(pages[2]));
  EXPECT_EQ(g_seen, (std::vector<Seen>{{kBookDlg, BKN_PAGESELECTED, ids[1]},
                                       {kBookDlg, BKN_PAGESELECTED, ids[2]}}));
}

TEST_F(Notebook, APageIsActiveWhileTheFocusIsInsideIt) {
  WinSetFocus(HWND_DESKTOP, Item(kEntry));
  WinSetFocus(HWND_DESKTOP, Item(kCheck));   // inside the same page: nothing
  tw::core::NotebookUserTurn(book, ids[2]);  // turning takes the focus to the tabs
  EXPECT_EQ(Focus(), book);
  tw::core::NotebookUserTurn(book, ids[0]);
  WinSetFocus(HWND_DESKTOP, Item(kEntry));
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, kOk));  // moving to OK
  WinSetFocus(HWND_DESKTOP, Item(kEntry));
  tw::core::NoteFocus(0);  // leaving the window
  std::vector<Seen> want = {
      {kPageDlg, WM_ACTIVATE, TRUE},        {kPageDlg, WM_ACTIVATE, FALSE},
      {kBookDlg, BKN_PAGESELECTED, ids[2]}, {kBookDlg, BKN_PAGESELECTED, ids[0]},
      {kPageDlg, WM_ACTIVATE, TRUE},        {kPageDlg, WM_ACTIVATE, FALSE},
      {kPageDlg, WM_ACTIVATE, TRUE},        {kPageDlg, WM_ACTIVATE, FALSE},
  };
  EXPECT_EQ(g_seen, want);
}

TEST_F(Notebook, TabStopsRunThroughTheTopPageAndRadioGroupsAreOneStop) {
  WinSendMsg(Item(kRadio2), BM_SETCHECK, MPFROMSHORT(1), 0);
  WinSetFocus(HWND_DESKTOP, book);
  // Disabled controls and hidden pages have no stops; the group stops at its
  // checked button.
  std::vector<HWND> want = {Item(kEntry), Item(kRadio2), Item(kCheck), WinWindowFromID(dlg, kOk),
                            book};
  for (HWND h : want) {
    Press(DialogKey::kTab);
    EXPECT_EQ(Focus(), h);
  }
  for (auto it = want.rbegin() + 1; it != want.rend(); ++it) {
    Press(DialogKey::kBackTab);
    EXPECT_EQ(Focus(), *it);
  }
  Press(DialogKey::kBackTab);
  EXPECT_EQ(Focus(), book);
}

TEST_F(Notebook, ArrowsMoveThroughTheRadioGroupAndCheckAsTheyGo) {
  WinSetFocus(HWND_DESKTOP, Item(kRadio1));
  struct {
    DialogKey key;
    ULONG focus;
  } steps[] = {{DialogKey::kDown, kRadio2},
               {DialogKey::kRight, kRadio3},
               {DialogKey::kDown, kRadio1},  // round to the first
               {DialogKey::kUp, kRadio3}};
  for (auto& s : steps) {
    Press(s.key);
    EXPECT_EQ(Focus(), Item(s.focus));
    for (ULONG id : {kRadio1, kRadio2, kRadio3})
      EXPECT_EQ(SHORT1FROMMR(WinSendMsg(Item(id), BM_QUERYCHECK, 0, 0)), id == s.focus) << id;
  }
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(Item(kRadio1), BM_QUERYCHECKINDEX, 0, 0)), 2);
  // Not in a radio group: the control's own business.
  WinSetFocus(HWND_DESKTOP, Item(kCheck));
  EXPECT_FALSE(DialogUserKey(Focus(), DialogKey::kDown));
}

TEST_F(Notebook, EscapeGoesToTheInnermostDialogAroundTheFocus) {
  WinSetFocus(HWND_DESKTOP, Item(kEntry));
  Press(DialogKey::kEscape);
  twtest::Pump(pm.hab);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, kOk));
  Press(DialogKey::kEscape);
  twtest::Pump(pm.hab);
  std::vector<Seen> want = {
      {kPageDlg, WM_ACTIVATE, TRUE},
      {kPageDlg, WM_COMMAND, DID_CANCEL},  // the page keeps it
      {kPageDlg, WM_ACTIVATE, FALSE},
      {kBookDlg, WM_COMMAND, DID_CANCEL},  // the book dialog is dismissed
  };
  EXPECT_EQ(g_seen, want);
  EXPECT_FALSE(WinIsWindowVisible(dlg));
}

}  // namespace
