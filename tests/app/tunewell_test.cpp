// The control window's procedure without a toolkit: its buttons, its motion
// starts, its background and closing, through the null graphics backend.
// The Qt build's offscreen tests look at the pixels.
#include "app/tunewell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/infozone.h"
#include "platform/core/backend.h"
#include "platform/dos/paths.h"
#include "platform/null/gfxlog.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "tests/support/controlwindow.h"

namespace {

// What reached the window, in order: controller commands as "cmd N", and
// the messages it sends or posts itself that the recording keeps.
std::vector<std::string> g_seen;
PFNWP g_next = nullptr;

MRESULT EXPENTRY RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case TWM_HANDLECMD: g_seen.push_back("cmd " + std::to_string(LONGFROMMP(mp2))); return 0;
    case WM_CLOSE: g_seen.push_back("WM_CLOSE"); return 0;
    case WM_TRACKFRAME:
      g_seen.push_back("WM_TRACKFRAME " + std::to_string(SHORT1FROMMP(mp1)));
      return 0;
  }
  return g_next(hwnd, msg, mp1, mp2);
}

class Tunewell : public twtest::ControlWindow {
 protected:
  void SetUp() override {
    ControlWindow::SetUp();
    g_seen.clear();
  }
  // The control window; with fRecord what reaches it is recorded, and
  // controller commands go no further.
  void Open(bool fRecord = true) {
    Load();
    if (fRecord) g_next = WinSubclassWindow(hwnd, RecordingProc);
    twtest::Pump(pm.hab);
    g_seen.clear();
  }
};

TEST_F(Tunewell, ButtonsAndMotionStartsBecomeCommandsAndMoves) {
  Open();
  struct {
    const char* what;
    HWND to;  // 0: the control window
    ULONG msg;
    MPARAM mp1;
    std::vector<std::string> want;
  } cases[] = {
      {"Play", WinWindowFromID(hwnd, IDB_PLAY), BM_CLICK, 0, {"cmd " + std::to_string(CMD_PLAY)}},
      {"Stop", WinWindowFromID(hwnd, IDB_STOP), BM_CLICK, 0, {"cmd " + std::to_string(CMD_STOP)}},
      {"Next", WinWindowFromID(hwnd, IDB_NEXT), BM_CLICK, 0, {"cmd " + std::to_string(CMD_NEXT)}},
      {"Previous",
       WinWindowFromID(hwnd, IDB_PREVIOUS),
       BM_CLICK,
       0,
       {"cmd " + std::to_string(CMD_PREVIOUS)}},
      {"Close", WinWindowFromID(hwnd, IDB_CLOSE), BM_CLICK, 0, {"WM_CLOSE"}},
      // Dragging the window or its info zone moves it.
      {"drag", 0, WM_BUTTON1MOTIONSTART, 0, {"WM_TRACKFRAME " + std::to_string(TF_MOVE)}},
      {"drag on the info zone",
       WinWindowFromID(hwnd, ID_INFOZONE),
       WM_BUTTON2MOTIONSTART,
       0,
       {"WM_TRACKFRAME " + std::to_string(TF_MOVE)}},
  };
  for (auto& c : cases) {
    g_seen.clear();
    ASSERT_TRUE(c.to || c.msg != BM_CLICK) << c.what;
    WinSendMsg(c.to ? c.to : hwnd, c.msg, c.mp1, 0);
    twtest::Pump(pm.hab);
    EXPECT_EQ(g_seen, c.want) << c.what;
  }
}

TEST_F(Tunewell, TheMarbleIsDrawnOnlyWhenChosen) {
  for (BOOL fBmp : {TRUE, FALSE}) {
    GenOptions.fBMP_BG = fBmp;
    tw::nullgfx::TakeCalls();
    Open();
    WinInvalidateRect(hwnd, nullptr, FALSE);
    twtest::Pump(pm.hab);
    bool loaded = false, drawn = false;
    for (const auto& c : tw::nullgfx::TakeCalls()) {
      loaded |= c.call == "GpiLoadBitmap" && c.id == BMP_BACKGROUND;
      drawn |= c.call == "WinDrawBitmap" && c.hwnd == hwnd;
    }
    EXPECT_TRUE(loaded) << fBmp;
    EXPECT_EQ(drawn, fBmp == TRUE) << fBmp;
    WinDestroyWindow(hwnd);
    hwnd = 0;
  }
}

// Closing through fnTunewell's own WM_CLOSE while a real player thread
// waits for its session: the profile written and closed, the controller
// let go of the window, the shared block freed, then the window destroyed
// and the player list edited, all while the thread runs. ThreadSanitizer
// watches the thread through it; its late end notice goes nowhere.
TEST_F(Tunewell, ClosingWhileAPlayerThreadRuns) {
  std::string player = dir.File("waiter");
  twtest::WriteFile(player,
                    "#!/bin/sh\necho up > " + dir.File("up") + "\nwhile :; do sleep 1; done\n");
  chmod(player.c_str(), 0755);
  auto* p = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
  p->pszPlayer = strdup("waiter");
  p->pszPath = strdup(tw::dos::HostToDrive(dir.path()).c_str());
  p->fStrMin = 1;
  p->pszExtentions = strdup("*.MP3;");
  PlayersInfo = p;
  UseRealPlayers();
  ASSERT_EQ(DosAllocSharedMem(reinterpret_cast<PPVOID>(&SharedHwnd), "\\sharemem\\TW_TEST_WMCLOSE",
                              1024, PAG_COMMIT | PAG_WRITE),
            NO_ERROR);
  Open(false);
  *SharedHwnd = hwnd;
  twtest::WriteFile(dir.File("song.mp3"), "x");
  std::string file = "\"" + tw::dos::HostToDrive(dir.File("song.mp3"));
  WinSendMsg(hwnd, TWM_HANDLECMD, MPFROMP(file.c_str()), MPFROMLONG(CMD_NEWSONG));
  WinSendMsg(hwnd, TWM_HANDLECMD, 0, MPFROMLONG(CMD_PLAY));
  ASSERT_TRUE(twtest::PumpUntil(
      pm.hab, [&] { return std::filesystem::exists(dir.File("up")) && pidSession != 0; }));
  ULONG ulSession = pidSession;

  WinSendMsg(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(SharedHwnd, nullptr);
  EXPECT_EQ(hINIFile, 0u);
  WinDestroyWindow(hwnd);
  hwnd = 0;
  FreePlayers();  // the thread has its own copies
  DosStopSession(STOP_SESSION_SPECIFIED, ulSession);
  // TearDown waits for the thread to end.
}

TEST_F(Tunewell, ClosingWritesWinPosAndQuits) {
  Open(false);
  WinSetWindowPos(hwnd, 0, 140, 250, 0, 0, SWP_MOVE);
  WinSendMsg(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(hINIFile, 0u);
  QMSG q;
  bool quit = false;
  while (WinPeekMsg(pm.hab, &q, 0, 0, 0, PM_REMOVE)) quit |= q.msg == WM_QUIT;
  EXPECT_TRUE(quit);
  HINI hini = PrfOpenProfile(pm.hab, "Tunewell.INI");
  SWP saved{};
  ULONG cb = sizeof saved;
  ASSERT_TRUE(PrfQueryProfileData(hini, "Tunewell", "WinPos", &saved, &cb));
  EXPECT_EQ(saved.x, 140);
  EXPECT_EQ(saved.y, 250);
  PrfCloseProfile(hini);
}

// ---- Delete ------------------------------------------------------------------------
class Delete : public Tunewell {
 protected:
  void SetUp() override {
    Tunewell::SetUp();
    tw::setMessageBoxAnswerer([this](const tw::MessageBoxRequest& r) {
      asked.push_back(r.text);
      if (duringBox) duringBox();
      return ULONG(MBID_YES);
    });
    Open(false);
  }
  void TearDown() override {
    duringBox = nullptr;
    Empty();
    End();  // carries out what is still pending
    Tunewell::TearDown();
  }
  static QUEUE_STATE State() {
    QUEUE_STATE s;
    QueryQueueState(&s);
    return s;
  }
  // A song file in the test's directory, appended to the queue.
  void Queue(const std::string& name, ULONG cmd = CMD_APPEND) {
    twtest::WriteFile(dir.File(name), "x");
    std::string file = "\"" + tw::dos::HostToDrive(dir.File(name));
    WinSendMsg(hwnd, TWM_HANDLECMD, MPFROMP(file.c_str()), MPFROMLONG(cmd));
  }
  // The newest session's end notice, as its thread posts it.
  void End() {
    WinPostMsg(hwnd, TWM_SESSIONEND, MPFROMLONG(State().ulTicket), 0);
    twtest::Pump(pm.hab);
  }
  void PressDelete() { WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDB_DELETE), 0); }
  static std::vector<std::string> Songs() {
    std::vector<std::string> v;
    for (LIST_DATA* p = rootSong; p; p = p->Next) v.emplace_back(FNOnly(p->pszFile));
    return v;
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir.File(name)); }

  std::vector<std::string> asked;
  std::function<void()> duringBox;
};

// The confirmation runs the message loop. The song it names ends and the
// next one starts meanwhile: "Yes" deletes the song the box named.
TEST_F(Delete, ActsOnTheSongTheBoxNamed) {
  GenOptions.fConfirmDel = TRUE;
  for (const char* psz : {"1.mp3", "2.mp3", "3.mp3"}) Queue(psz);
  WinSendMsg(hwnd, TWM_HANDLECMD, 0, MPFROMLONG(CMD_PLAY));
  duringBox = [this] { End(); };
  PressDelete();
  EXPECT_EQ(asked, std::vector<std::string>{"Delete the File!\n1.mp3\nAre you sure?"});
  EXPECT_EQ(Songs(), (std::vector<std::string>{"2.mp3", "3.mp3"}));
  EXPECT_EQ(State().Status, ULONG(QS_PLAYING)) << "2.mp3 plays on";
  duringBox = nullptr;
  End();
  EXPECT_FALSE(Exists("1.mp3"));
  EXPECT_TRUE(Exists("2.mp3"));
  EXPECT_TRUE(Exists("3.mp3"));
}

// The song the box named leaves the queue while the box is up (the queue
// view's Remove, or a hand-off under "No Queuing" that replaces the queue
// and may give the node's memory to the new song): "Yes" then deletes and
// removes nothing.
TEST_F(Delete, DoesNothingWhenTheNamedSongLeftTheQueue) {
  GenOptions.fConfirmDel = TRUE;
  for (const char* psz : {"1.mp3", "2.mp3", "3.mp3"}) Queue(psz);
  WinSendMsg(hwnd, TWM_HANDLECMD, 0, MPFROMLONG(CMD_NEXT));  // 2.mp3 is current
  duringBox = [this] { HandleCmd(hwnd, MPFROMP(rootSong->Next), CMD_REMOVE); };
  PressDelete();
  EXPECT_EQ(asked, std::vector<std::string>{"Delete the File!\n2.mp3\nAre you sure?"});
  EXPECT_EQ(Songs(), (std::vector<std::string>{"1.mp3", "3.mp3"}));
  EXPECT_EQ(State().cDelPending, 0u);

  WinSendMsg(hwnd, TWM_HANDLECMD, 0, MPFROMLONG(CMD_PLAY));  // 1.mp3
  duringBox = [this] {
    GenOptions.fNewAction = 0;
    Queue("new.mp3", CMD_NEWSONG);
  };
  PressDelete();
  EXPECT_EQ(Songs(), std::vector<std::string>{"new.mp3"});
  EXPECT_EQ(State().cDelPending, 0u);
  duringBox = nullptr;
  End();  // the new song starts
  End();
  for (const char* psz : {"1.mp3", "2.mp3", "3.mp3", "new.mp3"}) EXPECT_TRUE(Exists(psz)) << psz;
}

// Delete removed the playing song, whose name the display keeps until the
// next song starts: a second Delete, without a box, touches no other song.
TEST_F(Delete, ASecondPressOnTheMarkedSongDoesNothing) {
  GenOptions.fConfirmDel = FALSE;
  for (const char* psz : {"1.mp3", "2.mp3", "3.mp3"}) Queue(psz);
  WinSendMsg(hwnd, TWM_HANDLECMD, MPFROMLONG(1), MPFROMLONG(CMD_PLAYNOW));
  PressDelete();
  EXPECT_EQ(Songs(), (std::vector<std::string>{"1.mp3", "3.mp3"}));
  PressDelete();
  PressDelete();
  EXPECT_EQ(Songs(), (std::vector<std::string>{"1.mp3", "3.mp3"}));
  EXPECT_EQ(State().cDelPending, 1u);
  EXPECT_TRUE(asked.empty());
  End();  // 2.mp3's session ends: its file goes, 3.mp3 starts
  EXPECT_FALSE(Exists("2.mp3"));
  EXPECT_TRUE(Exists("1.mp3"));
  PressDelete();  // now the display names 3.mp3
  EXPECT_EQ(Songs(), std::vector<std::string>{"1.mp3"});
}

// No end notice comes after the program has closed: the deletions that
// waited for one are carried out when it closes, without boxes (it is on
// its way out; a file the user removed meanwhile is no error worth a box).
TEST_F(Delete, ClosingCarriesOutTheDeletionsThatWaited) {
  GenOptions.fConfirmDel = FALSE;
  for (const char* psz : {"1.mp3", "2.mp3", "3.mp3"}) Queue(psz);
  PressDelete();  // 1.mp3 while stopped
  WinSendMsg(hwnd, TWM_HANDLECMD, 0, MPFROMLONG(CMD_PLAY));
  PressDelete();  // 2.mp3 while it plays: its session was told to stop
  EXPECT_EQ(State().cDelPending, 2u);
  std::filesystem::remove(dir.File("2.mp3"));
  WinSendMsg(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(Exists("1.mp3"));
  EXPECT_TRUE(Exists("3.mp3"));
  EXPECT_EQ(State().cDelPending, 0u);
  EXPECT_TRUE(asked.empty());
}

}  // namespace
