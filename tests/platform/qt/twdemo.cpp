// A small program on the window layer: a decorated frame with a client and
// a frameless panel with a dialog border, at fixed desktop positions.
//
//   twdemo            runs until both windows are closed
//   twdemo --seconds N  ends after N seconds (for screenshots)
//   twdemo --check    shows both, reads the screen back, exits 0 when the
//                     pixels are where they were placed (run it under xvfb-run)
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os2.h"
#include "platform/qt/qtwin.h"
#include "resources/ids.h"

namespace {

// Shows two windows at known places and either keeps them up or compares the screen with those
// places. main creates the windows, then pumps messages itself or hands the queue to Check, and
// returns the exit code. The window procedures find each other's windows through the shared
// handles, so main has to set these before messages are pumped. Closing either window lowers a
// shared count, and the one that brings it to 0 posts WM_QUIT, which ends whichever loop is
// running. Coordinates count upwards from the lower left, and the same constants place the windows
// and the pixels tested.
constexpr LONG kFrameX = 60, kFrameY = 380, kFrameCx = 400, kFrameCy = 250;
// The panel spans x 480 to 805 and y 120 to 229, the frame's client x 60 to 459 and y 380 to 629.
// They must not overlap, or one could hide a pixel that Check reads in the other.
constexpr LONG kPanelX = 480, kPanelY = 120, kPanelCx = 326, kPanelCy = 110;

HWND hwndFrame, hwndPanel;
// Has to equal the number of windows main opens: with a larger value, WM_QUIT would not come after
// the last close.
int cOpen = 2;

MRESULT EXPENTRY fnDemoClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      RECTL rect, all;
      HPS hps = WinBeginPaint(hwnd, 0, &rect);
      // The band and the text are measured from the whole window, not from the update rectangle,
      // so a partial repaint puts them in the same place.
      WinQueryWindowRect(hwnd, &all);
      WinFillRect(hps, &rect, CLR_DARKBLUE);
      RECTL band = {20, 20, all.xRight - 20, 60};
      WinFillRect(hps, &band, CLR_YELLOW);  // a band 20 pixels above the bottom
      RECTL text = {20, 70, all.xRight - 20, all.yTop - 20};
      WinDrawText(hps, -1, "Frame client: origin at the lower left", &text, CLR_WHITE, CLR_DARKBLUE,
                  DT_LEFT | DT_TOP | DT_WORDBREAK);
      WinEndPaint(hps);
      return 0;
    }
    case WM_CLOSE:
      // The message arrives at the client, but it is the frame that has to go, and the client goes
      // with it.
      WinDestroyWindow(hwndFrame);
      if (--cOpen == 0) WinPostMsg(0, WM_QUIT, 0, 0);
      return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY fnDemoZone(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static const ULONG aidTime[] = {BMP_NUM_BLANK, BMP_NUM_1, BMP_COLON, BMP_NUM_1 - 2,
                                  BMP_NUM_1 - 3};
  static const LONG axTime[] = {216, 237, 258, 268, 289};
  switch (msg) {
    case WM_PAINT: {
      RECTL rect;
      HPS hps = WinBeginPaint(hwnd, 0, &rect);
      WinFillRect(hps, &rect, CLR_BLACK);
      // Corners of the outermost pixels of a 313 x 62 window, the size main gives the zone: the
      // last column is 312, the top row 61. The bottom and right edges are drawn white, the top
      // and left dark grey.
      POINTL pnt[] = {{0, 0}, {312, 0}, {312, 61}, {0, 61}};
      GpiSetColor(hps, CLR_WHITE);
      GpiMove(hps, &pnt[0]);
      GpiLine(hps, &pnt[1]);
      GpiLine(hps, &pnt[2]);
      GpiSetColor(hps, CLR_DARKGRAY);
      GpiLine(hps, &pnt[3]);
      GpiLine(hps, &pnt[0]);
      for (size_t i = 0; i < sizeof axTime / sizeof axTime[0]; ++i) {
        HBITMAP hbmp = GpiLoadBitmap(hps, 0, aidTime[i], 0, 0);
        POINTL at = {axTime[i], 3};
        WinDrawBitmap(hps, hbmp, nullptr, &at, 0, 0, DBM_NORMAL);
        GpiDeleteBitmap(hbmp);
      }
      HBITMAP hbmp = GpiLoadBitmap(hps, 0, BMP_PLAYING, 0, 0);
      POINTL at = {162, 18};
      WinDrawBitmap(hps, hbmp, nullptr, &at, 0, 0, DBM_NORMAL);
      GpiDeleteBitmap(hbmp);
      // The song strip: text drawn off screen, then one blit.
      HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
      SIZEL size = {550, 24};
      HPS hpsStrip = GpiCreatePS(0, hdc, &size, PU_PELS | GPIA_ASSOC);
      BITMAPINFOHEADER2 bmp = {};
      bmp.cbFix = sizeof bmp;
      bmp.cx = 550;
      bmp.cy = 24;
      bmp.cPlanes = 1;
      bmp.cBitCount = 24;
      HBITMAP hbmStrip = GpiCreateBitmap(hpsStrip, &bmp, 0, nullptr, nullptr);
      GpiSetBitmap(hpsStrip, hbmStrip);
      GpiSetBackMix(hpsStrip, BM_OVERPAINT);
      GpiSetColor(hpsStrip, CLR_RED);
      GpiSetBackColor(hpsStrip, CLR_BLACK);
      POINTL start = {0, 7};
      RECTL whole = {0, 0, 550, 24};
      const char* psz = "Tunewell 0.91\xC3\x9F - a frameless panel";
      // CHS_OPAQUE fills all of the rectangle with the back colour first, which matters because
      // the bitmap was created without any initial pixels. The length is in bytes, so the two-byte
      // letter counts as two.
      GpiCharStringPosAt(hpsStrip, &start, &whole, CHS_OPAQUE, (LONG)strlen(psz), psz, nullptr);
      // Target corners, then the source origin. The target is 307 x 23, so only the left part of
      // the 550 pixel strip is seen, unscaled.
      POINTL blt[] = {{3, 35}, {310, 58}, {0, 0}};
      GpiBitBlt(hps, hpsStrip, 3, blt, ROP_SRCCOPY, BBO_IGNORE);
      // The bitmap is taken out of the presentation space before it is deleted, and the space is
      // destroyed before the device context it is associated with.
      GpiSetBitmap(hpsStrip, 0);
      GpiDeleteBitmap(hbmStrip);
      GpiDestroyPS(hpsStrip);
      DevCloseDC(hdc);
      RECTL player = {3, 3, 160, 25};
      WinDrawText(hps, -1, "twdemo", &player, CLR_RED, CLR_BLACK, DT_ERASERECT);
      WinEndPaint(hps);
      return 0;
    }
    case WM_BUTTON1MOTIONSTART:
    case WM_BUTTON2MOTIONSTART:
      // Without a title bar the panel is moved by dragging the zone with either button.
      WinPostMsg(hwndPanel, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), 0);
      break;
    case WM_CONTEXTMENU:
      if (WinMessageBox(HWND_DESKTOP, hwndPanel, "Close the panel?", "twdemo", 0,
                        MB_YESNO | MB_MOVEABLE) == MBID_YES)
        WinPostMsg(hwndPanel, WM_CLOSE, 0, 0);
      return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The frame's own procedure, as WinSubclassWindow returned it. Whatever fnDemoPanel does not
// handle goes there.
PFNWP pfnPanelFrame;
MRESULT EXPENTRY fnDemoPanel(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CLOSE) {
    WinDestroyWindow(hwnd);
    if (--cOpen == 0) WinPostMsg(0, WM_QUIT, 0, 0);
    return 0;
  }
  return pfnPanelFrame(hwnd, msg, mp1, mp2);  // paints grey with the dialog border
}

// Reads the X server's screen and compares pixels at desktop coordinates.
int Check(HAB hab) {
  QMSG qmsg;
  ULONG idTimer = WinStartTimer(hab, 0, 0, 50);
  int ticks = 0;
  QImage screen;
  // The first grab comes at tick 10, about half a second in, and is retried on each tick up to
  // 100, about five seconds. WM_QUIT ends the wait early.
  while (ticks < 100 && WinGetMsg(hab, &qmsg, 0, 0, 0)) {
    if (qmsg.msg == WM_TIMER && qmsg.hwnd == 0) {
      // Let the server draw for a while, then read it.
      if (++ticks >= 10) {
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (!screen.isNull()) break;
      }
      continue;
    }
    WinDispatchMsg(hab, &qmsg);
  }
  WinStopTimer(hab, 0, idTimer);
  if (screen.isNull()) {
    fprintf(stderr, "twdemo: could not read the screen\n");
    return 2;
  }
  LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // Turns a row counted from the bottom into one counted from the top: on a screen 768 high, y =
  // 405 is row 362. The mask drops the alpha byte.
  auto at = [&](LONG x, LONG y) { return screen.pixel(x, cyScreen - 1 - y) & 0xFFFFFF; };
  struct {
    const char* what;
    LONG x, y;
    QRgb rgb;
  } checks[] = {
      {"frame client, lower band", kFrameX + 25, kFrameY + 25, 0xFFFF00},
      {"frame client, below the band", kFrameX + 25, kFrameY + 10, 0x000080},
      {"panel border, top left", kPanelX, kPanelY + kPanelCy - 1, 0xFFFFFF},
      {"panel border, bottom right", kPanelX + kPanelCx - 1, kPanelY, 0x000000},
      {"info zone, inside", kPanelX + 6 + 100, kPanelY + 42 + 30, 0x000000},
      {"info zone, lower border", kPanelX + 6 + 100, kPanelY + 42, 0xFFFFFF},
      {"panel, grey below the zone", kPanelX + 100, kPanelY + 20, 0xCCCCCC},
  };
  int failed = 0;
  for (const auto& c : checks) {
    QRgb got = at(c.x, c.y);
    if (got != c.rgb) {
      fprintf(stderr, "twdemo: %s at (%d, %d): %06X, expected %06X\n", c.what, (int)c.x, (int)c.y,
              got, c.rgb);
      ++failed;
    }
  }
  SWP swp;
  // Also asks the layer where it believes the panel is, as its answer could differ from what the
  // screen shows.
  WinQueryWindowPos(hwndPanel, &swp);
  if (swp.x != kPanelX || swp.y != kPanelY || swp.cx != kPanelCx || swp.cy != kPanelCy) {
    fprintf(stderr, "twdemo: panel at (%d, %d) %d x %d\n", (int)swp.x, (int)swp.y, (int)swp.cx,
            (int)swp.cy);
    ++failed;
  }
  if (!failed) printf("twdemo: the screen shows both windows where they were placed\n");
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool fCheck = false;
  int cSeconds = 0;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--check")) fCheck = true;
    // A --seconds without a value is ignored, and a value atoi reads as 0 sets no limit.
    if (!strcmp(argv[i], "--seconds") && i + 1 < argc) cSeconds = atoi(argv[++i]);
  }
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  // CS_SIZEREDRAW, because the band and the text depend on the window's width and height.
  WinRegisterClass(hab, "TWDemoClient", fnDemoClient, CS_SIZEREDRAW, 0);
  WinRegisterClass(hab, "TWDemoZone", fnDemoZone, CS_SYNCPAINT, 0);

  FRAMECDATA fcd = {
      sizeof fcd,
      FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST, 0,
      0};
  hwndFrame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "twdemo frame", 0, 0, 0, 0, 0, 0, HWND_TOP, 0,
                              &fcd, nullptr);
  WinCreateWindow(hwndFrame, "TWDemoClient", "", WS_VISIBLE, 0, 0, 0, 0, hwndFrame, HWND_BOTTOM,
                  FID_CLIENT, nullptr, nullptr);
  // The client was created with no size. It gets one here, when its frame does.
  WinSetWindowPos(hwndFrame, HWND_TOP, kFrameX, kFrameY, kFrameCx, kFrameCy,
                  SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  HPOINTER hptr = WinLoadPointer(HWND_DESKTOP, 0, ICON_TUNEWELL);
  WinSendMsg(hwndFrame, WM_SETICON, MPFROMLONG(hptr), 0);

  FRAMECDATA fcdPanel = {sizeof fcdPanel, FCF_TASKLIST, 0, 0};
  hwndPanel = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "twdemo panel",
                              WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER, 0, 0, 0, 0, 0, HWND_TOP,
                              100, &fcdPanel, nullptr);
  pfnPanelFrame = WinSubclassWindow(hwndPanel, fnDemoPanel);
  WinCreateWindow(hwndPanel, "TWDemoZone", "", WS_VISIBLE, 6, 42, 313, 62, hwndPanel, HWND_TOP,
                  ID_INFOZONE, nullptr, nullptr);
  WinSetWindowPos(hwndPanel, HWND_TOP, kPanelX, kPanelY, kPanelCx, kPanelCy,
                  SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  WinSendMsg(hwndPanel, WM_SETICON, MPFROMLONG(hptr), 0);

  int rc = 0;
  if (fCheck) {
    rc = Check(hab);
  } else {
    // The timer belongs to no window, so its message carries handle 0, which is how the loop below
    // tells it apart. With --check it is not started.
    if (cSeconds > 0) WinStartTimer(hab, 0, 1, (ULONG)cSeconds * 1000);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) {
      if (qmsg.msg == WM_TIMER && qmsg.hwnd == 0) break;
      WinDispatchMsg(hab, &qmsg);
    }
  }
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return rc;
}
