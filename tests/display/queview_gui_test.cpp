// The queue view through the real windows, offscreen: the control window's
// View Queue opens it; its rows follow the queue through every change; its
// popup menu, drops and target row drive the real controller.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "display/queview.h"
#include "platform/core/container.h"
#include "platform/core/controls.h"
#include "platform/dos/paths.h"
#include "platform/qt/qtwin.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "settings/songfiles.h"
#include "tests/support/controlwindow.h"
#include "tests/support/dropevents.h"

namespace {

class QueView : public twtest::ControlWindow {
 protected:
  void SetUp() override {
    ControlWindow::SetUp();
    GenOptions.fConfirmDel = FALSE;
    GenOptions.fNewAction = 1;
    auto* p = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
    p->pszPlayer = strdup("mpg123");
    p->pszPath = strdup("C:\\usr\\bin");
    p->pszExtentions = strdup("*.MP3;*.MP2;");
    PlayersInfo = p;
    Load();
    SharedHwnd = &hwnd;
    for (const char* s : {"A.mp3", "B.mp3", "C.wav"}) Queue(s);
  }
  void TearDown() override {
    tw::core::SetPopupMenuAnswerer(nullptr);
    if (hwndQueView) WinSendMsg(hwndQueView, WM_CLOSE, 0, 0);
    ControlWindow::TearDown();
    SharedHwnd = nullptr;
    FreePlayers();
  }
  std::string File(const std::string& name) { return "\"" + tw::dos::HostToDrive(dir.File(name)); }
  void Queue(const std::string& name, ULONG cmd = CMD_APPEND) {
    HandleCmd(hwnd, MPFROMP(File(name).c_str()), cmd);
  }
  void Open() {
    WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDB_VIEWQUEUE), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    ASSERT_TRUE(hwndQueView);
    frame = WinQueryWindow(hwndQueView, QW_PARENT);
    tree = tw::qt::WidgetOf(hwndQueView)->findChild<QTreeView*>();
    ASSERT_TRUE(tree);
    Settle();
  }
  static std::vector<std::string> Songs() {
    std::vector<std::string> v;
    for (LIST_DATA* p = rootSong; p; p = p->Next) v.emplace_back(FNOnly(p->pszFile));
    return v;
  }
  // The rows as the list shows them; empty and a failure when a row and a
  // song do not match one to one (the chain, the container and the list).
  std::vector<std::string> Rows() {
    std::vector<std::string> v;
    DETAIL_RECORD* r = rcDataRoot;
    LIST_DATA* s = rootSong;
    for (; r && s; r = reinterpret_cast<DETAIL_RECORD*>(r->RecCore.preccNextRecord), s = s->Next) {
      EXPECT_EQ(r->RecCore.pszIcon, FNOnly(s->pszFile));
      v.emplace_back(r->RecCore.pszIcon);
    }
    EXPECT_FALSE(r || s) << "a row without a song or a song without a row";
    EXPECT_EQ(tw::core::ContainerRecordCount(hwndQueView), v.size());
    EXPECT_EQ(tree->model()->rowCount(), static_cast<int>(v.size()));
    for (int i = 0; i < tree->model()->rowCount() && i < static_cast<int>(v.size()); ++i)
      EXPECT_EQ(Cell(i, 0), v[i]);
    return v;
  }
  std::string Cell(int row, int col) {
    return tree->model()->index(row, col).data().toString().toStdString();
  }
  QWidget* Top() { return tw::qt::WidgetOf(frame); }
  // Where row i is, in the frame's Qt widget; below the rows for -1.
  QPoint AtRow(int i) {
    QPoint vp = i >= 0 ? tree->visualRect(tree->model()->index(i, 0)).center()
                       : QPoint(10, tree->viewport()->height() - 5);
    return tree->viewport()->mapTo(Top(), vp);
  }
  // A file manager drops these files on the view at pos.
  void DropOn(const std::vector<std::string>& names, QPoint pos) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& n : names)
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(dir.File(n))));
    mime.setUrls(urls);
    EXPECT_TRUE(twtest::SendDrop(Top(), pos, &mime));
  }
  // A right click on row i (-1: below the rows); the menu answers item id
  // (0: none) after answer has looked at it.
  void Menu(int i, USHORT id, std::function<void(HWND)> look = nullptr) {
    tw::core::SetPopupMenuAnswerer([&](const tw::core::PopupMenuRequest& req) -> ULONG {
      if (look) look(req.hwndMenu);
      return id;
    });
    QPoint vp = tree->viewport()->mapFrom(Top(), AtRow(i));
    QContextMenuEvent e(QContextMenuEvent::Mouse, vp, tree->viewport()->mapToGlobal(vp));
    QApplication::sendEvent(tree->viewport(), &e);
    Settle();
    tw::core::SetPopupMenuAnswerer(nullptr);
  }

  HWND frame = 0;
  QTreeView* tree = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(QueView, RowsFollowTheQueueThroughEveryChange) {
  Open();
  twtest::WriteFile(dir.File("list.twl"), tw::dos::HostToDrive(dir.File("L1.mp3")) + "\r\n" +
                                              tw::dos::HostToDrive(dir.File("L2.mp3")) + "\r\n");
  struct Step {
    const char* what;
    std::function<void()> run;
    Names rows;
  } steps[] = {
      {"opened", [] {}, {"A.mp3", "B.mp3", "C.wav"}},
      {"append", [&] { Queue("D.mp3"); }, {"A.mp3", "B.mp3", "C.wav", "D.mp3"}},
      {"drop on row B",
       [&] { DropOn({"x.mp3"}, AtRow(1)); },
       {"A.mp3", "B.mp3", "x.mp3", "C.wav", "D.mp3"}},
      {"drop on empty space",
       [&] { DropOn({"e.mp3"}, AtRow(-1)); },
       {"A.mp3", "B.mp3", "x.mp3", "C.wav", "D.mp3", "e.mp3"}},
      {"three dropped on row A",
       [&] {
         DropOn({"1.mp3", "2.mp3", "3.mp3"}, AtRow(0));
       },
       {"A.mp3", "3.mp3", "2.mp3", "1.mp3", "B.mp3", "x.mp3", "C.wav", "D.mp3", "e.mp3"}},
      {"Remove on the first row",
       [&] { Menu(0, IDM_REMOVE); },
       {"3.mp3", "2.mp3", "1.mp3", "B.mp3", "x.mp3", "C.wav", "D.mp3", "e.mp3"}},
      {"Delete of the current song",
       [&] {
         HandleCmd(hwnd, MPFROMLONG(4), CMD_PLAYNOW);  // x current
         WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDB_DELETE), 0);
       },
       {"3.mp3", "2.mp3", "1.mp3", "B.mp3", "C.wav", "D.mp3", "e.mp3"}},
      {"inserted after the current song",
       [&] { Queue("i.mp3", CMD_INSERT); },
       {"3.mp3", "2.mp3", "1.mp3", "B.mp3", "i.mp3", "C.wav", "D.mp3", "e.mp3"}},
      {"cleared", [&] { Empty(); }, {}},
      {"a song list loaded",
       [&] { LoadTWL(hwnd, File("list.twl").c_str(), 0); },
       {"L1.mp3", "L2.mp3"}},
      {"the current song removed", [&] { Menu(0, IDM_REMOVE); }, {"L2.mp3"}},
      {"Insert into Queue with no song current: first",
       [&] {
         GenOptions.fNewAction = 2;
         Queue("F.mp3", CMD_NEWSONG);
         GenOptions.fNewAction = 1;
       },
       {"F.mp3", "L2.mp3"}},
      {"a playlist and a folder dropped",
       [&] {
         DropOn({"mix.m3u", "Album"}, AtRow(-1));
       },
       {"F.mp3", "L2.mp3", "M1.mp3", "M2.ogg", "t9.mp3", "t10.mp3"}},
  };
  twtest::WriteFile(dir.File("mix.m3u"), "#EXTM3U\nM1.mp3\n#EXTINF:1,x\nM2.ogg\n");
  std::filesystem::create_directory(dir.File("Album"));
  for (const char* f : {"Album/t10.mp3", "Album/t9.mp3", "Album/t8.wav"})
    twtest::WriteFile(dir.File(f), "");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    Settle();
    EXPECT_EQ(Songs(), s.rows);
    EXPECT_EQ(Rows(), s.rows);
  }
}

TEST_F(QueView, ColumnsShowNameTwiceDashesAndThePlayer) {
  Open();
  ASSERT_EQ(tree->model()->columnCount(), 4);
  const char* titles[] = {"Song Name", "File Name", "Information", "Player"};
  EXPECT_FALSE(tree->isHeaderHidden());
  CNRINFO ci{};
  WinSendMsg(hwndQueView, CM_QUERYCNRINFO, &ci, MPFROMSHORT(sizeof ci));
  EXPECT_EQ(ci.flWindowAttr, 0x8408u);
  EXPECT_STREQ(ci.pszCnrTitle, "Songs currently in the play Queue");
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(tree->model()->headerData(c, Qt::Horizontal).toString().toStdString(), titles[c]);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(Cell(r, 0), Cell(r, 1));
    EXPECT_EQ(Cell(r, 2), "---");
  }
  EXPECT_EQ(Cell(1, 0), "B.mp3");
  EXPECT_EQ(Cell(0, 3), "mpg123");
  EXPECT_EQ(Cell(2, 3), "**No Player**");
  // A renamed player shows only once the view is opened again.
  SetOptionString(&PlayersInfo->pszPlayer, "newplayer");
  Queue("N.mp3");
  Settle();
  EXPECT_EQ(Cell(0, 3), "mpg123");
  EXPECT_EQ(Cell(3, 3), "newplayer");  // a row added later is resolved then
  WinSendMsg(hwndQueView, WM_CLOSE, 0, 0);
  Open();
  EXPECT_EQ(Cell(0, 3), "newplayer");
}

TEST_F(QueView, PlayNowOnTheThirdRowPlaysIndexTwo) {
  Open();
  Menu(2, IDM_PLAYNOW);
  QUEUE_STATE s;
  QueryQueueState(&s);
  EXPECT_EQ(s.Status, static_cast<ULONG>(QS_PLAYING));
  ASSERT_TRUE(s.pCurSong);
  EXPECT_STREQ(FNOnly(s.pCurSong->pszFile), "C.wav");
  EXPECT_EQ(s.lQueCur, 3);
}

TEST_F(QueView, MenuItemsOverARowAndOverEmptySpace) {
  Open();
  auto enabled = [](HWND menu) {
    std::vector<USHORT> ids;
    for (const auto& it : tw::core::MenuItems(menu))
      if (!(it.afStyle & MIS_SEPARATOR) && !(it.afAttribute & MIA_DISABLED)) ids.push_back(it.id);
    return ids;
  };
  std::vector<USHORT> got;
  Menu(1, 0, [&](HWND m) { got = enabled(m); });
  EXPECT_EQ(got, (std::vector<USHORT>{IDM_PLAYNOW, IDM_REMOVE, IDM_APPENDSONG, IDM_INSERTSONG,
                                      IDM_CREATESONGLIST}));
  // The row carries source emphasis while the menu is up, none afterwards.
  PMINIRECORDCORE during = nullptr;
  Menu(1, 0, [&](HWND) {
    during = static_cast<PMINIRECORDCORE>(WinSendMsg(hwndQueView, CM_QUERYRECORDEMPHASIS,
                                                     reinterpret_cast<PMINIRECORDCORE>(CMA_FIRST),
                                                     MPFROMLONG(CRA_SOURCE)));
  });
  EXPECT_EQ(during, tw::core::ContainerRecord(hwndQueView, 1));
  EXPECT_EQ(WinSendMsg(hwndQueView, CM_QUERYRECORDEMPHASIS,
                       reinterpret_cast<PMINIRECORDCORE>(CMA_FIRST), MPFROMLONG(CRA_SOURCE)),
            nullptr);
  Menu(-1, 0, [&](HWND m) { got = enabled(m); });
  EXPECT_EQ(got, (std::vector<USHORT>{IDM_APPENDSONG, IDM_CREATESONGLIST}));
  Empty();
  Settle();
  Menu(-1, 0, [&](HWND m) { got = enabled(m); });
  EXPECT_EQ(got, (std::vector<USHORT>{IDM_APPENDSONG}));
}

TEST_F(QueView, AStaleTargetIsNoTarget) {
  Open();
  HandleCmd(hwnd, 0, CMD_PLAY);  // A current
  auto target = [] {
    return static_cast<LIST_DATA*>(WinSendMsg(hwndQueView, QVM_QUERYTARGET, 0, 0));
  };
  // Removed: the row that was the target is gone; the next one lands after A.
  Menu(1, IDM_REMOVE);
  EXPECT_EQ(target(), nullptr);
  // Many rows come and go, so memory of the old row is taken again.
  for (int i = 0; i < 20; ++i) Queue("f" + std::to_string(i) + ".mp3");
  EXPECT_EQ(target(), nullptr);
  Queue("after.mp3", CMD_INSERT);
  EXPECT_EQ(Songs()[1], "after.mp3");
  // Closed and opened again: a target of the old view is none of the new one.
  Menu(2, 0);
  EXPECT_NE(target(), nullptr);
  WinSendMsg(hwndQueView, WM_CLOSE, 0, 0);
  Open();
  EXPECT_EQ(target(), nullptr);
}

TEST_F(QueView, ClosingAndOpeningAgain) {
  Open();
  HWND first = hwndQueView;
  QWidget* top = Top();
  EXPECT_TRUE(top->isVisible());
  EXPECT_EQ(top->windowTitle(), QStringLiteral("Queue View"));
  EXPECT_TRUE(top->windowFlags() & Qt::WindowMaximizeButtonHint);
  // View Queue while it is open and minimized: restored, not a second one.
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE);
  WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDB_VIEWQUEUE), 0);
  EXPECT_EQ(hwndQueView, first);
  SWP swp;
  WinQueryWindowPos(frame, &swp);
  EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), frame);
  // Closed by the window's own close: nothing is left, the song list is quiet.
  WinPostMsg(frame, WM_CLOSE, 0, 0);
  Settle();
  EXPECT_EQ(hwndQueView, 0u);
  EXPECT_FALSE(WinIsWindow(0, frame));
  EXPECT_FALSE(WinIsWindow(0, first));
  Queue("later.mp3");
  Open();
  EXPECT_EQ(Rows(), (Names{"A.mp3", "B.mp3", "C.wav", "later.mp3"}));
}

}  // namespace
