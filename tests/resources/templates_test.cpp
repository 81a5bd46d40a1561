// The control window's templates in pixels: on screens 640 and 800 pixels
// across the dialog font is narrower, and template 108's larger buttons fit
// the 326-pixel window; elsewhere template 100's do.
#include "platform/core/backend.h"
#include "resources/ids.h"
#include "tests/support/recorder.h"

namespace {

LONG g_screen = 1024;
struct Screen : tw::WindowBackend {
  LONG sysValue(LONG id) override { return id == SV_CXSCREEN ? g_screen : 768; }
};

MRESULT EXPENTRY Plain(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// The right edge of the rightmost button and the narrowest button's width.
void Buttons(ULONG idDlg, LONG* right, LONG* narrowest) {
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Plain, 0, idDlg, nullptr);
  ASSERT_NE(dlg, 0u);
  *right = 0;
  *narrowest = 1000;
  for (ULONG id : {IDB_CLOSE, IDB_OPEN, IDB_SETTINGS, IDB_VIEWQUEUE, IDB_DELETE, IDB_MIXER,
                   IDB_NEXT, IDB_STOP, IDB_PLAY, IDB_PREVIOUS}) {
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dlg, id), &swp)) << id;
    *right = std::max(*right, swp.x + swp.cx);
    *narrowest = std::min(*narrowest, swp.cx);
  }
  WinDestroyWindow(dlg);
}

TEST(Templates, ButtonsFitTheControlWindowOnTheScreensTheyAreChosenFor) {
  tw::setWindowBackend(std::make_unique<Screen>());
  twtest::Pm pm;
  struct Case {
    LONG screen;
    ULONG idDlg;
  } cases[] = {
      {640, DLG_TUNEWELL_BIG}, {800, DLG_TUNEWELL_BIG}, {1024, DLG_TUNEWELL}, {1920, DLG_TUNEWELL}};
  for (const Case& c : cases) {
    g_screen = c.screen;
    LONG right = 0, narrowest = 0;
    Buttons(c.idDlg, &right, &narrowest);
    EXPECT_LE(right, 326 - 3) << c.screen;     // inside the 3-pixel border
    EXPECT_GE(narrowest, 20 + 4) << c.screen;  // room for the 20 x 20 bitmap
  }
}

}  // namespace
