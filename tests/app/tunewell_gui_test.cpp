// The main control window through its real windows, offscreen: buttons and
// menu items, the mini view, Minimize, Delete, closing, and its background.
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <filesystem>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "platform/core/backend.h"
#include "platform/core/controls.h"
#include "platform/core/media.h"
#include "platform/dos/paths.h"
#include "platform/qt/qtwin.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "resources/strings.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "tests/support/controlwindow.h"

namespace {

// What reached the window's TWM_HANDLECMD (the controller commands) and WM_CLOSE.
std::vector<ULONG> g_commands;
bool g_closed = false;
bool g_record = false;  // swallow and record instead of acting
// The procedure that WinSubclassWindow replaced. It belongs to one window, so it is set again
// after each load.
PFNWP g_next = nullptr;

// With g_record off everything passes through and commands act for real. With it on, the two
// messages are noted and dropped, so one window can take a whole table of commands, Close
// included, without its queue changing or the window going away. WM_COMMAND passes in both states,
// so the window's own translation of buttons and menu items into commands stays under test.
MRESULT EXPENTRY RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (g_record && msg == TWM_HANDLECMD) {
    // The command code travels in mp2. A file string, if there is one, travels in mp1 and is not
    // recorded.
    g_commands.push_back(LONGFROMMP(mp2));
    return 0;
  }
  if (g_record && msg == WM_CLOSE) {
    g_closed = true;
    return 0;
  }
  return g_next(hwnd, msg, mp1, mp2);
}

class Tunewell : public twtest::ControlWindow {
 protected:
  // Tests that open several windows in a loop also call this by hand at the start of each round.
  // They set their own options after it and before Load, as it overwrites the position and the
  // background option.
  void SetUp() override {
    ControlWindow::SetUp();
    GenOptions.fBMP_BG = TRUE;
    swpWinPos.x = 100;
    swpWinPos.y = 300;
    g_commands.clear();
    g_closed = false;
    g_record = false;
  }
  // Hides the base class's Load. The subclassing comes after the window is made, so messages
  // handled during loading do not go through RecordingProc.
  void Load(ULONG id = DLG_TUNEWELL) {
    ControlWindow::Load(id);
    g_next = WinSubclassWindow(hwnd, RecordingProc);
    Settle();
  }
  SWP Pos() {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }
  bool Shows(ULONG id) { return WinIsWindowVisible(WinWindowFromID(hwnd, id)); }
  // Goes through the toolkit's button and not through a WM_COMMAND, so the button's own wiring is
  // tested too. A failed assertion here leaves only this helper, not the calling test.
  void Click(ULONG id) {
    auto* b = qobject_cast<QAbstractButton*>(tw::qt::WidgetOf(WinWindowFromID(hwnd, id)));
    ASSERT_TRUE(b) << id;
    b->click();
  }
  // Opens the popup menu and picks the item with this text from it (or its submenu).
  void ChooseFromMenu(const QString& text, bool* checked = nullptr) {
    // The pick is queued before the menu is opened: the timer fires only when an event loop runs,
    // which is after WM_CONTEXTMENU below has been sent. The text and the pointer are captured by
    // value because the lambda runs later; the variable that checked points to must live until
    // this method returns.
    QTimer::singleShot(0, [text, checked] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(w);
        if (!menu || menu->objectName() != "twPopupMenu" || !menu->isVisible()) continue;
        // findChildren searches recursively, which is how items of a submenu are found from the
        // top menu.
        for (QAction* a : menu->findChildren<QAction*>()) {
          if (a->text() != text) continue;
          // Read before the trigger, which may change the check mark: callers get the state the
          // user would have seen.
          if (checked) *checked = a->isChecked();
          a->trigger();
          menu->close();
          return;
        }
        // Without a matching item the menu is closed all the same, so a wrong text shows up as a
        // failed check in the caller and not as a menu left open.
        menu->close();
      }
    });
    // The point (20, 60) lies within both views, which are 110 and 74 pixels high.
    WinSendMsg(hwnd, WM_CONTEXTMENU, MPFROM2SHORT(20, 60), MPFROM2SHORT(0, TRUE));
    Settle();
  }
};

TEST_F(Tunewell, EveryButtonAndMenuItemSendsItsCommand) {
  Load();
  // From here on commands are only noted. Otherwise the Close case would end the window, and Play
  // would act on the queue.
  g_record = true;
  struct {
    ULONG id;
    const char* item;
    ULONG command;  // 0: closes
  } cases[] = {{IDB_PLAY, "Play", CMD_PLAY},
               {IDB_STOP, "Stop", CMD_STOP},
               {IDB_PREVIOUS, "Previous Song", CMD_PREVIOUS},
               {IDB_NEXT, "Next Song", CMD_NEXT},
               {IDB_CLOSE, "Close", 0}};
  for (auto& c : cases) {
    for (bool fromMenu : {false, true}) {
      g_commands.clear();
      g_closed = false;
      if (fromMenu) {
        ChooseFromMenu(c.item);
      } else {
        auto* b = qobject_cast<QAbstractButton*>(tw::qt::WidgetOf(WinWindowFromID(hwnd, c.id)));
        ASSERT_TRUE(b) << c.id;
        EXPECT_FALSE(b->icon().isNull()) << c.id;
        // Tab reaches the button, but a mouse click does not move the focus to it.
        EXPECT_EQ(b->focusPolicy(), Qt::TabFocus);
        b->click();
        Settle();
      }
      std::string what = std::string(c.item) + (fromMenu ? " (menu)" : " (button)");
      if (c.command) {
        // Comparing the whole list also catches a command that is sent twice.
        EXPECT_EQ(g_commands, std::vector<ULONG>{c.command}) << what;
      } else {
        EXPECT_TRUE(g_closed) << what;
      }
    }
  }
}

// Each saved view is switched twice, so both directions are covered and the window ends in the
// view it started with.
TEST_F(Tunewell, GeometryOfBothViewsAndTheSwitchKeepsTheTopEdge) {
  for (BOOL fSavedMini : {FALSE, TRUE}) {
    SetUp();
    GenOptions.fMiniView = fSavedMini;
    Load(fSavedMini ? DLG_TUNEWELL : DLG_TUNEWELL);
    // Opens at the saved position in the saved view.
    SWP swp = Pos();
    EXPECT_EQ(swp.x, 100);
    EXPECT_EQ(swp.y, 300);
    EXPECT_EQ(swp.cx, 326);
    EXPECT_EQ(swp.cy, fSavedMini ? 74 : 110);
    EXPECT_EQ(GenOptions.fMiniView, fSavedMini);
    // Coordinates count up from the lower edge, so a fixed top edge means that y has to move.
    // Saved in the full view, the top is 300 + 110 = 410 and the mini view must sit at y = 336;
    // saved in the mini view, the top is 374 and the full view goes down to y = 264.
    LONG top = swp.y + swp.cy;
    for (int i = 0; i < 2; ++i) {
      bool checked = false;
      ChooseFromMenu("Mini View", &checked);
      // The option is read after the switch and the mark was taken before it, so the two must be
      // opposite: from the full view the mark is off and fMiniView is now TRUE.
      EXPECT_EQ(checked, GenOptions.fMiniView == FALSE) << "check mark before switch " << i;
      bool mini = GenOptions.fMiniView;
      swp = Pos();
      EXPECT_EQ(swp.y + swp.cy, top);
      EXPECT_EQ(swp.cy, mini ? 74 : 110);
      SWP iz;
      WinQueryWindowPos(WinWindowFromID(hwnd, ID_INFOZONE), &iz);
      EXPECT_EQ(iz.x, 6);
      // The difference of 36 is also the difference between the view heights, 110 - 74, so the
      // info zone keeps its distance from the top edge.
      EXPECT_EQ(iz.y, mini ? 6 : 42);
      EXPECT_EQ(Shows(IDB_PLAY), !mini);
      EXPECT_EQ(Shows(IDB_CLOSE), !mini);
      EXPECT_FALSE(Shows(IDB_MIXER)) << "no mixer configured";
    }
    WinDestroyWindow(hwnd);
    hwnd = 0;
  }
}

// A position saved on a larger screen opens the window at the screen's
// edge, in either view, not out of sight.
TEST_F(Tunewell, APositionOffTheScreenOpensAtItsEdge) {
  // The cases are built from the actual screen size, so they hold on any screen that has room for
  // the window.
  const LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  const struct {
    LONG x, y;
    BOOL fMini;
    LONG wantX, wantY;
  } cases[] = {
      {cxScreen + 400, cyScreen + 300, FALSE, cxScreen - 326, cyScreen - 110},
      {cxScreen - 100, cyScreen - 50, TRUE, cxScreen - 326, cyScreen - 74},
      {-500, -300, FALSE, 0, 0},
      {120, 200, FALSE, 120, 200},  // on the screen: kept
  };
  // The limit depends on the view. In the second case the mini view starts 50 below the top of the
  // screen but is 74 high, so it moves down to cyScreen - 74; its x goes from cxScreen - 100 to
  // cxScreen - 326 for the same reason.
  for (const auto& c : cases) {
    SetUp();
    swpWinPos.x = c.x;
    swpWinPos.y = c.y;
    GenOptions.fMiniView = c.fMini;
    Load();
    SWP swp = Pos();
    EXPECT_EQ(swp.x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(swp.y, c.wantY) << c.x << "," << c.y;
    EXPECT_EQ(swp.cy, c.fMini ? 74 : 110);
    WinDestroyWindow(hwnd);
    hwnd = 0;
  }
}

TEST_F(Tunewell, MixerButtonShowsOnlyWithAMixer) {
  SetOptionString(&GenOptions.pszMixerExe, "C:\\usr\\bin\\mixer");
  Load();
  EXPECT_TRUE(Shows(IDB_MIXER));
  // The command toggles the view: the first one goes to the mini view, which hides the button, and
  // the second one must bring it back.
  WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_MINIVIEW), 0);
  EXPECT_FALSE(Shows(IDB_MIXER));
  WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_MINIVIEW), 0);
  EXPECT_TRUE(Shows(IDB_MIXER));
  // GenOptions is global and outlives this test, while the geometry test expects that no mixer is
  // configured.
  SetOptionString(&GenOptions.pszMixerExe, nullptr);
}

TEST_F(Tunewell, MinimizeRestoresTheSizeOfTheView) {
  for (BOOL fMini : {TRUE, FALSE}) {
    SetUp();
    GenOptions.fMiniView = fMini;
    Load();
    WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_MINIMIZE), 0);
    Settle();
    EXPECT_TRUE(Pos().fl & SWP_MINIMIZE);
    // Neither SWP_MOVE nor SWP_SIZE is given, so the zeros are ignored and the size has to come
    // from the window itself.
    WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE);
    Settle();
    EXPECT_EQ(Pos().cx, 326);
    EXPECT_EQ(Pos().cy, fMini ? 74 : 110);
    WinDestroyWindow(hwnd);
    hwnd = 0;
  }
}

TEST_F(Tunewell, StartedMinimizedItRestoresToTheSizeOfTheView) {
  for (BOOL fMini : {TRUE, FALSE}) {
    SetUp();
    GenOptions.fMiniView = fMini;
    // Here the option minimizes the window while it loads, with no command sent, so restoring must
    // find the view's size without an earlier Minimize command.
    GenOptions.fMinimized = TRUE;
    Load();
    Settle();
    EXPECT_TRUE(Pos().fl & SWP_MINIMIZE);
    WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE);
    Settle();
    EXPECT_EQ(Pos().cx, 326);
    EXPECT_EQ(Pos().cy, fMini ? 74 : 110) << (fMini ? "mini view" : "full view");
    WinDestroyWindow(hwnd);
    hwnd = 0;
  }
}

TEST_F(Tunewell, DeleteAsksAndRemovesOnlyOnYes) {
  Load();
  std::vector<tw::MessageBoxRequest> asked;
  ULONG answer = MBID_NO;
  // Answers in place of a real box, which would wait for a user. The answer is captured by
  // reference, so the loop below can change it between two deletes.
  tw::setMessageBoxAnswerer([&](const tw::MessageBoxRequest& r) {
    asked.push_back(r);
    return answer;
  });
  // Nothing is queued yet, so this leads to the error box and not to the question.
  WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDB_DELETE), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Like DUH!!\nThere is no file to delete!");
  EXPECT_EQ(asked[0].caption, "Tunewell: Error!");
  EXPECT_EQ(asked[0].flStyle, ULONG(MB_OK | MB_MOVEABLE));

  std::string longName(250, 'x');  // with the path, longer than a 255-byte name buffer
  twtest::WriteFile(dir.File(longName + ".mp3"), "x");
  // The leading quote is part of the file string that the queue takes, in the same form as a
  // second copy hands its file over.
  std::string file = "\"" + tw::dos::HostToDrive(dir.File(longName + ".mp3"));
  HandleCmd(hwnd, MPFROMP(file.c_str()), CMD_APPEND);
  ASSERT_TRUE(HandleCmd(hwnd, 0, CMD_CURSONG));
  GenOptions.fConfirmDel = TRUE;
  // No comes first because it must leave the song in the queue for the Yes round to delete.
  for (ULONG a : {ULONG(MBID_NO), ULONG(MBID_YES)}) {
    asked.clear();
    answer = a;
    WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDB_DELETE), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Delete the File!\n" + longName + ".mp3\nAre you sure?");
    EXPECT_EQ(asked[0].caption, "Tunewell: Warning!");
    EXPECT_EQ(asked[0].flStyle, 0x4004u);
    QUEUE_STATE qs;
    QueryQueueState(&qs);
    EXPECT_EQ(qs.lQueSize, a == MBID_YES ? 0 : 1);
  }
  // The file goes with the end of its session.
  EXPECT_TRUE(std::filesystem::exists(dir.File(longName + ".mp3")));
  // No player runs in this test, so it sends the end of the session itself. The checks on both
  // sides of this line show that Yes only marks the file and that this message removes it.
  WinSendMsg(hwnd, TWM_SESSIONEND, 0, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File(longName + ".mp3")));
}

TEST_F(Tunewell, ClosingWritesWinPosAndQuits) {
  Load();
  // Only the position changes, so the saved width below must still be 326.
  WinSetWindowPos(hwnd, 0, 140, 250, 0, 0, SWP_MOVE);
  WinSendMsg(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(hINIFile, 0u);
  EXPECT_EQ(SharedHwnd, nullptr);  // the block is gone
  QMSG q;
  // WinPeekMsg hands out WM_QUIT like any other message, so the loop goes on until the queue is
  // empty and has to remember whether it saw one.
  bool quit = false;
  while (WinPeekMsg(pm.hab, &q, 0, 0, 0, PM_REMOVE)) quit |= q.msg == WM_QUIT;
  EXPECT_TRUE(quit);
  // Closing has shut the program's own handle, so the profile is opened afresh and what is read is
  // what was really written.
  HINI hini = PrfOpenProfile(pm.hab, "Tunewell.INI");
  SWP saved{};
  // Goes in as the size of the buffer and comes back as the size of the stored data.
  ULONG cb = sizeof saved;
  ASSERT_TRUE(PrfQueryProfileData(hini, "Tunewell", "WinPos", &saved, &cb));
  EXPECT_EQ(cb, 36u);
  EXPECT_EQ(saved.x, 140);
  EXPECT_EQ(saved.y, 250);
  EXPECT_EQ(saved.cx, 326);
  PrfCloseProfile(hini);
}

TEST_F(Tunewell, BackgroundIsMarbleInsideTheBorderOrPlain) {
  for (BOOL fBmp : {TRUE, FALSE}) {
    SetUp();
    GenOptions.fBMP_BG = fBmp;
    Load();
    // The condition is never true, so this simply handles messages for 200 ms and gives the window
    // time to paint.
    twtest::PumpUntil(
        pm.hab, [] { return false; }, 200);
    QImage grab = tw::qt::GrabWindow(hwnd);
    // Image rows count from the top and window coordinates from the bottom, so the point 30 above
    // the lower edge is row height - 1 - 30.
    QImage marble(TwFindBitmap(BMP_BACKGROUND));
    ASSERT_FALSE(marble.isNull());
    // A point between the buttons and the info zone, at (160, 30).
    QRgb want = fBmp ? marble.pixel(160, marble.height() - 1 - 30) : tw::qt::ColorRgb(CLR_PALEGRAY);
    // The mask drops the alpha byte, which does not matter here. GrabPixel takes y upward: in the
    // 110-pixel view (0, 109) is the top left corner and (325, 0) the lower right one.
    EXPECT_EQ(tw::qt::GrabPixel(grab, 160, 30) & 0xFFFFFF, want & 0xFFFFFF) << fBmp;
    // The raised border stays, light at the top left, dark at the lower right.
    EXPECT_EQ(tw::qt::GrabPixel(grab, 0, 109) & 0xFFFFFF, 0xFFFFFFu) << fBmp;
    EXPECT_EQ(tw::qt::GrabPixel(grab, 325, 0) & 0xFFFFFF, 0x000000u) << fBmp;
    // Pictures are saved only when the variable names a directory. The switch to the mini view
    // comes after all checks of this round, so it cannot affect them.
    if (const char* shots = getenv("TW_SCREENSHOT_DIR")) {
      grab.save(QString("%1/tunewell-full-%2.png").arg(shots).arg(fBmp));
      WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_MINIVIEW), 0);
      twtest::PumpUntil(
          pm.hab, [] { return false; }, 200);
      tw::qt::GrabWindow(hwnd).save(QString("%1/tunewell-mini-%2.png").arg(shots).arg(fBmp));
    }
    WinDestroyWindow(hwnd);
    hwnd = 0;
  }
}

// Play, Next and Stop with script players that log their song and wait.
TEST_F(Tunewell, TransportButtonsDriveTheQueueWithRealPlayers) {
  std::string log = dir.File("played");
  std::string player = dir.File("waiter");
  // The song is logged before the wait, so a line in the log proves that the player started. exec
  // puts sleep in the shell's own process, so ending the player leaves no child behind.
  twtest::WriteFile(player, "#!/bin/sh\necho \"$1\" >> " + log + "\nexec sleep 30\n");
  chmod(player.c_str(), 0755);
  // Zeroed memory leaves the fields not set below at zero or null. The strings are allocated with
  // strdup because they are released with free at the end.
  auto* p = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
  p->pszPlayer = strdup("waiter");
  p->pszPath = strdup(tw::dos::HostToDrive(dir.path()).c_str());
  strcpy(p->szParams, "%f");
  p->fStrMin = 1;
  p->pszExtentions = strdup("*.MP3;");
  PlayersInfo = p;
  UseRealPlayers();
  Load();
  for (const char* name : {"one.mp3", "two.mp3", "three.mp3"}) {
    twtest::WriteFile(dir.File(name), "x");
    std::string file = "\"" + tw::dos::HostToDrive(dir.File(name));
    HandleCmd(hwnd, MPFROMP(file.c_str()), CMD_APPEND);
  }
  // Only lines ended by a newline count, so a name still being written is not taken for a played
  // song. The directory is cut off, which leaves names to compare.
  auto played = [&] {
    std::vector<std::string> v;
    std::string all = twtest::ReadFile(log), line;
    for (char c : all)
      if (c == '\n') {
        v.push_back(std::filesystem::path(line).filename().string());
        line.clear();
      } else {
        line += c;
      }
    return v;
  };
  auto status = [] {
    QUEUE_STATE qs;
    QueryQueueState(&qs);
    return qs.Status;
  };
  Click(IDB_PLAY);
  // Next must wait until the first player has logged its song; clicked earlier, it could end that
  // player before it wrote anything.
  EXPECT_TRUE(twtest::PumpUntil(pm.hab, [&] { return played().size() == 1; }));
  EXPECT_EQ(status(), ULONG(QS_PLAYING));
  Click(IDB_NEXT);
  EXPECT_TRUE(twtest::PumpUntil(pm.hab, [&] { return played().size() == 2; }));
  Click(IDB_STOP);
  EXPECT_TRUE(twtest::PumpUntil(pm.hab, [&] { return status() == QS_STOPPED; }));
  // The third song must be missing: Stop ends the queue's run and does not move on to the next
  // song.
  EXPECT_EQ(played(), (std::vector<std::string>{"one.mp3", "two.mp3"}));
  PlayersInfo = nullptr;  // the threads have their own copies
  free(p->pszPlayer);
  free(p->pszPath);
  free(p->pszExtentions);
  free(p);
}

// Stands in for the session bus: the control window offers its media
// controls to it, and the test makes the desktop's requests directly.
struct TestBus : tw::media::MediaBus {
  bool open(const std::string&) override { return true; }
  // The test reads tw::media::Current() directly, so change notices can be dropped.
  void changed(unsigned) override {}
  void close() override {}
};

// Earlier tests may leave songs queued: Stop on a stopped queue empties it.
void EmptyQueue(HWND hwnd) {
  // Sent twice because the first Stop may only end a playing song; the second then finds the queue
  // stopped.
  HandleCmd(hwnd, 0, CMD_STOP);
  HandleCmd(hwnd, 0, CMD_STOP);
}

QAccessibleInterface* Accessible(HWND hwnd) {
  QWidget* w = tw::qt::WidgetOf(hwnd);
  return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

TEST_F(Tunewell, ButtonsCarryTheirCommandNamesForScreenReadersAndAsTooltips) {
  Load();
  struct {
    ULONG id;
    const char* name;
  } cases[] = {{IDB_PREVIOUS, "Previous"},
               {IDB_PLAY, "Play"},
               {IDB_STOP, "Stop"},
               {IDB_NEXT, "Next"},
               {IDB_MIXER, "Mixer"},
               {IDB_DELETE, "Delete"},
               {IDB_VIEWQUEUE, "View Queue"},
               {IDB_SETTINGS, "Settings"},
               {IDB_OPEN, "Open"},
               {IDB_CLOSE, "Close"}};
  // The mixer button is checked as well although no mixer is configured: it is hidden, but its
  // window can still be found by its id.
  for (auto& c : cases) {
    HWND hwndButton = WinWindowFromID(hwnd, c.id);
    QAccessibleInterface* acc = Accessible(hwndButton);
    ASSERT_TRUE(acc) << c.name;
    EXPECT_EQ(acc->role(), QAccessible::Button) << c.name;
    EXPECT_EQ(acc->text(QAccessible::Name), c.name);
    EXPECT_EQ(tw::qt::WidgetOf(hwndButton)->toolTip(), c.name);
  }
}

// The info zone's description says what the display shows, and follows it.
TEST_F(Tunewell, InfoZoneDescribesWhatItShows) {
  Load();
  HWND hwndIZ = WinWindowFromID(hwnd, ID_INFOZONE);
  // Asks again on each call, so every comparison sees the text of that moment.
  auto description = [&] { return Accessible(hwndIZ)->text(QAccessible::Description); };
  // The song count is part of the description, so leftover songs would spoil the texts expected
  // below.
  EmptyQueue(hwnd);
  EXPECT_EQ(description(), QString(szVersion) + ", Drop songs here, song 0 of 0");
  HandleCmd(hwnd, MPFROMP("\"C:\\music\\one.mp3"), CMD_NEWSONG);
  EXPECT_EQ(description(), "one.mp3, STOPPED, song 1 of 1");
  // A song starts: the player thread's texts, then the clock runs.
  WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP("one.mp3"), MPFROMP("mpg123"));
  EXPECT_EQ(description(), "one.mp3, mpg123, PLAYING, song 1 of 1");
  // The time is missing from the text until the first second has passed, which is why the same
  // line without it was expected just before.
  EXPECT_TRUE(twtest::PumpUntil(
      pm.hab, [&] { return description() == "one.mp3, mpg123, PLAYING, song 1 of 1, 0:01"; }, 5000))
      << description().toStdString();
  // The position is in microseconds, so 0:01 on the display is 1000000 here.
  EXPECT_EQ(tw::media::Current().positionUs, 1000000);
  WinSendMsg(hwndIZ, IZM_STOPPED, 0, 0);
  EXPECT_EQ(description(), "one.mp3, mpg123, STOPPED, song 1 of 1");
  EXPECT_EQ(tw::media::Current().positionUs, 0);
}

// The desktop's requests through the control window: the transport commands
// reach the controller as the buttons' do, Raise brings the panel back from
// the task list in its view, the loop option is set and saved, Quit closes.
// The controls are offered only once the window is up, not while it loads.
TEST_F(Tunewell, DesktopMediaRequestsActAsTheButtons) {
  // The bus has to be in place before the window loads, since the window offers its controls to
  // it.
  tw::media::setMediaBus(std::make_unique<TestBus>());
  GenOptions.fMiniView = TRUE;
  // The base class's Load is called directly because the fixture's own version also settles, and
  // the handling of messages could open the controls before the next line checks that they are
  // still closed. The subclassing is therefore done by hand afterwards.
  ControlWindow::Load(DLG_TUNEWELL);
  EXPECT_FALSE(tw::media::IsOpen());
  g_next = WinSubclassWindow(hwnd, RecordingProc);
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [] { return tw::media::IsOpen(); }));
  EmptyQueue(hwnd);
  EXPECT_EQ(tw::media::Current().identity, "Tunewell");
  EXPECT_EQ(tw::media::Current().mimeTypes.front(), "audio/mpeg");
  HandleCmd(hwnd, MPFROMP("\"C:\\music\\one.mp3"), CMD_NEWSONG);
  EXPECT_EQ(tw::media::Current().title, "one.mp3");
  // Drive C: stands for the root of the file system, so C:\music becomes /music in the URL.
  EXPECT_EQ(tw::media::Current().url, "file:///music/one.mp3");
  EXPECT_TRUE(tw::media::Current().canPlay);

  g_record = true;
  // Recording swallows this Play, so the queue stays stopped; that is why the Stop after it yields
  // no command.
  tw::media::Play();
  tw::media::Stop();  // stopped: nothing
  tw::media::Next();
  tw::media::Previous();
  EXPECT_EQ(g_commands, (std::vector<ULONG>{CMD_PLAY, CMD_NEXT, CMD_PREVIOUS}));
  g_record = false;

  WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_MINIMIZE), 0);
  Settle();
  ASSERT_TRUE(Pos().fl & SWP_MINIMIZE);
  tw::media::Raise();
  Settle();
  EXPECT_FALSE(Pos().fl & SWP_MINIMIZE);
  EXPECT_EQ(Pos().cy, 74);  // still the mini view

  ASSERT_TRUE(tw::media::SetLoopStatus("Playlist"));
  EXPECT_EQ(GenOptions.fQueueLooping, 1u);
  EXPECT_TRUE(tw::media::Current().looping);
  ULONG ulLoop = 0, cb = sizeof ulLoop;
  // Read through the program's own open profile, which shows that the option is stored when it is
  // set and not only on closing.
  ASSERT_TRUE(PrfQueryProfileData(hINIFile, "Tunewell", "QueueLooping", &ulLoop, &cb));
  EXPECT_EQ(ulLoop, 1u);

  // Recording again, so that the close request is noted and the window remains for the fixture to
  // clean up.
  g_record = true;
  tw::media::Quit();
  Settle();
  EXPECT_TRUE(g_closed);
  g_record = false;
  // Takes the test's bus away again, so that it does not stay installed for later tests.
  tw::media::setMediaBus(nullptr);
}

}  // namespace
