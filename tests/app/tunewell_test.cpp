// The control window's procedure without a toolkit: its buttons, its motion
// starts, its background and closing, through the null graphics backend.
// The Qt build's offscreen tests look at the pixels.
#include "app/tunewell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/infozone.h"
#include "platform/core/backend.h"
#include "platform/null/gfxlog.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "tests/support/recorder.h"
#include "tests/support/tempdir.h"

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

class Tunewell : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultOptions();
    GenOptions.fAutoPlay = FALSE;
    swpWinPos = SWP{};
    WinRegisterClass(pm.hab, INFOZONE_CLASS, fnInfoZone, CS_SYNCPAINT, 0);
    hINIFile = PrfOpenProfile(pm.hab, "Tunewell.INI");
    SharedHwnd = nullptr;
    g_seen.clear();
    tw::setMessageBoxAnswerer([](const tw::MessageBoxRequest& r) {
      ADD_FAILURE() << "message box: " << r.caption << ": " << r.text;
      return ULONG(MBID_OK);
    });
  }
  void TearDown() override {
    tw::setMessageBoxAnswerer(nullptr);
    if (hwnd) WinDestroyWindow(hwnd);
    if (hINIFile) PrfCloseProfile(hINIFile);
    hINIFile = 0;
    QMSG q;
    while (WinPeekMsg(pm.hab, &q, 0, 0, 0, PM_REMOVE)) {
    }
  }
  void Load(bool fRecord = true) {
    hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnTunewell, 0, DLG_TUNEWELL, nullptr);
    ASSERT_NE(hwnd, 0u);
    if (fRecord) g_next = WinSubclassWindow(hwnd, RecordingProc);
    twtest::Pump(pm.hab);
    g_seen.clear();
  }

  twtest::TempDir dir{true};
  twtest::Pm pm;
  HWND hwnd = 0;
};

TEST_F(Tunewell, ButtonsAndMotionStartsBecomeCommandsAndMoves) {
  Load();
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
    Load();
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

TEST_F(Tunewell, ClosingWritesWinPosAndQuits) {
  Load(false);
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

}  // namespace
