// Shows the info zone in a panel of its own, as the control window will:
// a long song name scrolling, 12:34, 3/12, PLAYING. For screenshots:
//   xvfb-run -a -s "-screen 0 640x480x24" tests/display/izshot.sh build shot.png
// Usage: izdemo [milliseconds to run, default 5000]
#include <chrono>
#include <cstdlib>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "platform/dos/thread.h"
#include "resources/ids.h"
#include "settings/settings.h"

namespace {

UCHAR ucSecond = 0;

MRESULT EXPENTRY fnPanel(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL rcl;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
    WinFillRect(hps, &rcl, CLR_PALEGRAY);
    WinEndPaint(hps);
    return MRVOID;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

int main(int argc, char** argv) {
  long ms = argc > 1 ? atol(argv[1]) : 5000;
  hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "IZDemoPanel", fnPanel, 0, 0);
  WinRegisterClass(hab, INFOZONE_CLASS, fnInfoZone, CS_SYNCPAINT, 0);
  GenOptions.fScrollingText = TRUE;

  // The clock runs under our control: 756 changes of its second bring the
  // count from the lead-in to 12:34, then it stands still there.
  tw::dos::SetClockForTests([](DATETIME* dt) {
    *dt = DATETIME{};
    dt->seconds = ucSecond;
  });
  HWND hwndPanel = WinCreateWindow(HWND_DESKTOP, "IZDemoPanel", "Tunewell", WS_VISIBLE, 100, 100,
                                   325, 110, HWND_DESKTOP, HWND_TOP, 1, nullptr, nullptr);
  HWND hwndIZ = WinCreateWindow(hwndPanel, INFOZONE_CLASS, "", WS_VISIBLE, 6, 42, 313, 62,
                                hwndPanel, HWND_TOP, ID_INFOZONE, nullptr, nullptr);
  WinSendMsg(hwndIZ, IZM_SETSONG,
             MPFROMP("Quiet Evening Waltz for Strings (live at the Old Harbour Hall).mp3"),
             MPFROMP("mpg123"));
  for (int i = 0; i < 756; ++i) {
    ucSecond = static_cast<UCHAR>((ucSecond + 1) % 60);
    WinSendMsg(hwndIZ, WM_TIMER, MPVOID, MPVOID);
  }
  WinSendMsg(hwndIZ, IZM_SETQUECUR, MPFROMLONG(3), MPVOID);
  WinSendMsg(hwndIZ, IZM_SETQUETOT, MPFROMLONG(12), MPVOID);

  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  QMSG qmsg;
  while (std::chrono::steady_clock::now() < end && WinGetMsg(hab, &qmsg, 0, 0, 0))
    WinDispatchMsg(hab, &qmsg);

  WinDestroyWindow(hwndPanel);
  tw::dos::SetClockForTests(nullptr);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
