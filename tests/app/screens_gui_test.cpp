// The control window and its dialogs on a desktop of two screens side by
// side, offscreen: a 1024 x 768 screen and, right of it, an 800 x 600 one
// aligned at the top, so the desktop has a gap below the smaller screen.
#include <QCursor>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/tunewell.h"
#include "resources/ids.h"
#include "settings/settings.h"
#include "tests/support/controlwindow.h"

namespace {

// The toolkit starts with the first window, after this has run.
const bool g_twoScreens = [] {
  std::string path =
      std::string(getenv("TW_BINARY_DIR") ? getenv("TW_BINARY_DIR") : "/tmp") + "/two-screens.json";
  if (FILE* f = fopen(path.c_str(), "w")) {
    fputs(
        "{\"screens\": ["
        "{\"name\": \"left\", \"x\": 0, \"y\": 0, \"width\": 1024, \"height\": 768,"
        " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1},"
        "{\"name\": \"right\", \"x\": 1024, \"y\": 0, \"width\": 800, \"height\": 600,"
        " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n",
        f);
    fclose(f);
  }
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
  return true;
}();

// In desktop coordinates (y up from the lower edge of the 768-pixel screen)
// the right screen spans x 1024-1824, y 168-768.
constexpr LONG kRightX = 1024, kRightEnd = 1824, kRightBottom = 168, kTop = 768;

class Screens : public twtest::ControlWindow {
 protected:
  SWP Pos() {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }
};

TEST_F(Screens, TheDesktopReportsTheScreenOfAWindow) {
  ASSERT_TRUE(g_twoScreens);
  const struct {
    RECTL window;
    RECTL want;
  } cases[] = {
      {{100, 100, 426, 210}, {0, 0, 1024, kTop}},
      {{1200, 300, 1526, 410}, {kRightX, kRightBottom, kRightEnd, kTop}},
      {{900, 300, 1226, 410}, {kRightX, kRightBottom, kRightEnd, kTop}},   // most of it
      {{1200, 10, 1526, 120}, {kRightX, kRightBottom, kRightEnd, kTop}},   // the gap below
      {{3000, 300, 3326, 410}, {kRightX, kRightBottom, kRightEnd, kTop}},  // beyond both
      {{-900, 300, -574, 410}, {0, 0, 1024, kTop}},
  };
  for (const auto& c : cases) {
    RECTL win = c.window, got{};
    ASSERT_TRUE(WinQueryScreenRect(&win, &got));
    EXPECT_EQ(got.xLeft, c.want.xLeft) << c.window.xLeft << "," << c.window.yBottom;
    EXPECT_EQ(got.yBottom, c.want.yBottom) << c.window.xLeft << "," << c.window.yBottom;
    EXPECT_EQ(got.xRight, c.want.xRight) << c.window.xLeft << "," << c.window.yBottom;
    EXPECT_EQ(got.yTop, c.want.yTop) << c.window.xLeft << "," << c.window.yBottom;
  }
}

// A panel left on the second screen opens there again; one saved where no
// screen shows it (the gap, a screen that is gone) opens on the nearest.
TEST_F(Screens, TheControlWindowOpensOnTheScreenItWasSavedOn) {
  const struct {
    LONG x, y;
    LONG wantX, wantY;
  } cases[] = {
      {1200, 300, 1200, 300},         {1600, 700, kRightEnd - 326, kTop - 110},
      {1200, 10, 1200, kRightBottom}, {2600, 300, kRightEnd - 326, 300},
      {300, 200, 300, 200},
  };
  for (const auto& c : cases) {
    SetUp();
    swpWinPos.x = c.x;
    swpWinPos.y = c.y;
    Load();
    SWP swp = Pos();
    EXPECT_EQ(swp.x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(swp.y, c.wantY) << c.x << "," << c.y;
    WinDestroyWindow(hwnd);
    hwnd = 0;
  }
}

// The setup notebook opens on the panel's screen, not on the first one.
TEST_F(Screens, AnOwnedDialogOpensOnItsOwnersScreen) {
  swpWinPos.x = 1300;
  swpWinPos.y = 400;
  Load();
  HWND dlg = WinLoadDlg(HWND_DESKTOP, hwnd, WinDefDlgProc, NULLHANDLE, DLG_NOTEBOOK, nullptr);
  ASSERT_TRUE(dlg);
  SWP swp;
  WinQueryWindowPos(dlg, &swp);
  EXPECT_GE(swp.x, kRightX);
  EXPECT_LE(swp.x + swp.cx, kRightEnd);
  EXPECT_GE(swp.y, kRightBottom);
  EXPECT_LE(swp.y + swp.cy, kTop);
  WinDestroyWindow(dlg);
}

// A window that leaves its place to the shell (the queue view) opens on the
// screen the user works on, where the pointer is.
TEST_F(Screens, AShellPositionedWindowOpensOnThePointersScreen) {
  WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);  // the toolkit runs
  for (bool right : {true, false}) {
    QCursor::setPos(right ? 1400 : 500, 300);  // toolkit coordinates, y down
    ASSERT_EQ(QCursor::pos().x(), right ? 1400 : 500);
    FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SIZEBORDER | FCF_SHELLPOSITION, 0, 0};
    HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Queue View", 0, 0, 0, 0, 0, 0, HWND_TOP,
                                 0, &fcd, nullptr);
    ASSERT_TRUE(frame);
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    if (right) {
      EXPECT_GE(swp.x, kRightX);
      EXPECT_LE(swp.x + swp.cx, kRightEnd);
      EXPECT_GE(swp.y, kRightBottom);
    } else {
      EXPECT_LE(swp.x + swp.cx, kRightX);
    }
    EXPECT_LE(swp.y + swp.cy, kTop);
    WinDestroyWindow(frame);
  }
}

}  // namespace
