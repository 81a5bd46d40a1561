// Windows on screen: painting at platform coordinates, the retained image,
// positions, minimize and restore.
#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <iterator>

#include "tests/platform/qt/qtfixture.h"

using namespace qttest;

namespace {

class WindowTest : public QtTest {};

// Frame at (100, 200), 120 x 80, with a painter child at (10, 20), 60 x 40.
struct Scene {
  HWND frame = 0;
  HWND child = 0;
};

Scene MakeScene(std::function<void(HWND)> paint) {
  Scene s;
  s.frame = CreateFrame("Scene", FCF_TASKLIST, WS_VISIBLE | FS_DLGBORDER, 100, 200, 120, 80);
  s.child = CreatePainter(s.frame, 10, 20, 60, 40, std::move(paint));
  return s;
}

TEST_F(WindowTest, FillAndBitmapLandAtPlatformCoordinates) {
  RegisterTestBitmap();
  Scene s = MakeScene([](HWND hwnd) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    WinFillRect(hps, &r, CLR_WHITE);
    RECTL red{5, 5, 15, 10};  // right and top edges are outside
    WinFillRect(hps, &red, CLR_RED);
    HBITMAP hbm = GpiLoadBitmap(hps, 0, kTestBitmap, 0, 0);
    POINTL at{30, 8};
    WinDrawBitmap(hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL);
    GpiDeleteBitmap(hbm);
    WinEndPaint(hps);
  });
  ASSERT_TRUE(s.child);
  ASSERT_TRUE(PumpUntil([&] { return PaintCount()[s.child] > 0; }));
  QImage grab = tw::qt::GrabWindow(s.frame);
  ASSERT_EQ(grab.size(), QSize(120, 80));
  // Frame coordinates: the child's origin is at (10, 20).
  struct Case {
    LONG x, y;
    QRgb rgb;
  } cases[] = {
      {10 + 5, 20 + 5, kRed},     {10 + 14, 20 + 9, kRed},  {10 + 15, 20 + 9, kWhite},
      {10 + 14, 20 + 10, kWhite}, {10 + 4, 20 + 5, kWhite}, {10 + 30, 20 + 8, kBlue},
      {10 + 33, 20 + 8, kGreen},  {10 + 30, 20 + 10, kRed}, {10 + 31, 20 + 9, kWhite},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tw::qt::GrabPixel(grab, c.x, c.y), c.rgb) << "at (" << c.x << ", " << c.y << ")";
}

TEST_F(WindowTest, DrawingOutsidePaintReachesTheImageAndExposureDoesNotPaint) {
  Scene s = MakeScene([](HWND hwnd) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    WinFillRect(hps, &r, CLR_BLACK);
    WinEndPaint(hps);
  });
  ASSERT_TRUE(PumpUntil([&] { return PaintCount()[s.child] > 0; }));
  Settle();
  int paints = PaintCount()[s.child];

  HPS hps = WinGetPS(s.child);
  ASSERT_TRUE(hps);
  RECTL r{0, 0, 3, 2};
  EXPECT_TRUE(WinFillRect(hps, &r, CLR_GREEN));
  EXPECT_TRUE(WinReleasePS(hps));
  EXPECT_FALSE(WinReleasePS(hps));  // a stale handle is an error

  // Repaints and exposures of the widgets only show the image.
  QWidget* w = tw::qt::WidgetOf(s.frame);
  ASSERT_TRUE(w);
  w->repaint();
  w->hide();
  w->show();
  Settle();
  QImage grab = tw::qt::GrabWindow(s.frame);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 10 + 0, 20 + 0), kGreen);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 10 + 2, 20 + 1), kGreen);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 10 + 3, 20 + 1), kBlack);
  EXPECT_EQ(PaintCount()[s.child], paints);

  // An invalidation is what brings WM_PAINT, with the rectangle asked for.
  RECTL part{1, 1, 4, 4};
  RECTL seen{};
  Painters()[s.child] = [&](HWND hwnd) {
    HPS h = WinBeginPaint(hwnd, 0, &seen);
    WinEndPaint(h);
  };
  WinInvalidateRect(s.child, &part, FALSE);
  ASSERT_TRUE(PumpUntil([&] { return PaintCount()[s.child] > paints; }));
  EXPECT_EQ(seen.xLeft, 1);
  EXPECT_EQ(seen.yTop, 4);
}

TEST_F(WindowTest, PaintIsClippedToTheUpdateRectangle) {
  bool first = true;
  Scene s = MakeScene([&](HWND hwnd) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    RECTL all{0, 0, 60, 40};
    WinFillRect(hps, &all, first ? CLR_WHITE : CLR_BLUE);
    WinEndPaint(hps);
    first = false;
  });
  ASSERT_TRUE(PumpUntil([&] { return PaintCount()[s.child] == 1; }));
  RECTL part{0, 0, 10, 10};
  WinInvalidateRect(s.child, &part, FALSE);
  ASSERT_TRUE(PumpUntil([&] { return PaintCount()[s.child] == 2; }));
  const QImage* img = tw::qt::BackingImage(s.child);
  ASSERT_TRUE(img);
  EXPECT_EQ(tw::qt::GrabPixel(*img, 9, 9), kBlue);
  EXPECT_EQ(tw::qt::GrabPixel(*img, 10, 9), kWhite);
}

// Windows placed and sized before anything is drawn in them (as a dialog is,
// made at its template's size and placed by its WM_INITDLG) show their own
// colours over their whole last size: a frame pale grey, another window
// white, also one that never draws at all.
TEST_F(WindowTest, WindowsSizedBeforeTheyAreDrawnShowTheirOwnColourAllOver) {
  HWND f = CreateFrame("Sized", FCF_TASKLIST, WS_VISIBLE | FS_DLGBORDER, 100, 200, 120, 80);
  HWND c = CreatePainter(f, 10, 20, 30, 20, nullptr);
  ASSERT_TRUE(f && c);
  WinSetWindowPos(c, HWND_TOP, 10, 20, 60, 40, SWP_MOVE | SWP_SIZE);
  WinSetWindowPos(f, HWND_TOP, 100, 200, 160, 90, SWP_SIZE);
  ASSERT_TRUE(PumpUntil([&] { return PaintCount()[c] > 0; }));
  Settle();
  QImage grab = tw::qt::GrabWindow(f);
  ASSERT_EQ(grab.size(), QSize(160, 90));
  const QRgb grey = tw::qt::ColorRgb(CLR_PALEGRAY) & 0xFFFFFF;
  struct Case {
    LONG x, y;
    QRgb rgb;
  } cases[] = {{10, 20, kWhite}, {69, 59, kWhite}, {40, 40, kWhite},
               {9, 20, grey},    {70, 59, grey},   {150, 80, grey}};
  for (const Case& k : cases)
    EXPECT_EQ(tw::qt::GrabPixel(grab, k.x, k.y), k.rgb) << "at (" << k.x << ", " << k.y << ")";
}

size_t ThreadCount() {
  std::error_code ec;
  auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
  return ec ? 0 : static_cast<size_t>(std::distance(it, std::filesystem::directory_iterator()));
}

// A window painted around a child (its picture has a hole) is copied to the
// screen on the GUI thread: no helper thread is started for it.
TEST_F(WindowTest, PaintingAroundAChildStartsNoThread) {
  HWND f = CreateFrame("Holed", FCF_TASKLIST, 0, 100, 100, 320, 240);
  HWND c = CreatePainter(f, 100, 80, 120, 60, nullptr);
  ASSERT_TRUE(f && c);
  Settle();
  size_t before = ThreadCount();
  ASSERT_GT(before, 0u);
  WinShowWindow(f, TRUE);
  ASSERT_TRUE(PumpUntil([&] { return PaintCount()[c] > 0; }));
  Settle();
  QImage grab = tw::qt::GrabWindow(f);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 99, 100), tw::qt::ColorRgb(CLR_PALEGRAY) & 0xFFFFFF);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 100, 100), kWhite);
  EXPECT_EQ(ThreadCount(), before);
}

TEST_F(WindowTest, PositionsRoundTripInPlatformCoordinates) {
  HWND f = CreateFrame("Pos", FCF_TASKLIST, WS_VISIBLE | FS_DLGBORDER, 50, 60, 200, 100);
  HWND c = CreatePainter(f, 5, 7, 30, 20, nullptr);
  struct Case {
    LONG x, y, cx, cy;
  } cases[] = {{50, 60, 200, 100}, {0, 0, 326, 110}, {300, 400, 326, 74}, {-20, 10, 80, 40}};
  LONG screenH = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  EXPECT_GT(screenH, 0);
  EXPECT_GT(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 0);
  for (const Case& k : cases) {
    ASSERT_TRUE(WinSetWindowPos(f, HWND_TOP, k.x, k.y, k.cx, k.cy, SWP_MOVE | SWP_SIZE | 0x80));
    Settle();
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(f, &swp));
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{k.x, k.y, k.cx, k.cy}));
    QWidget* w = tw::qt::WidgetOf(f);
    EXPECT_EQ(w->geometry(), QRect(k.x, screenH - k.y - k.cy, k.cx, k.cy));
    // The child keeps its distance from the frame's lower edge.
    EXPECT_EQ(tw::qt::WidgetOf(c)->geometry(), QRect(5, k.cy - 7 - 20, 30, 20));
  }
}

TEST_F(WindowTest, MinimizeAndRestoreUseTheRestoreSize) {
  HWND f = CreateFrame("Min", FCF_TASKLIST, WS_VISIBLE | FS_DLGBORDER, 80, 90, 326, 74);
  QWidget* w = tw::qt::WidgetOf(f);
  Settle();
  // As the control window minimizes from its mini view.
  ASSERT_TRUE(WinSetWindowPos(f, HWND_TOP, 80, 90, 326, 110, 0x489));
  WinSetWindowUShort(f, QWS_CYRESTORE, 74);
  WinSetWindowUShort(f, QWS_CXRESTORE, 326);
  ASSERT_TRUE(PumpUntil([&] { return w->isMinimized(); }));
  SWP swp;
  WinQueryWindowPos(f, &swp);
  EXPECT_TRUE(swp.fl & SWP_MINIMIZE);

  // Restored by the program.
  ASSERT_TRUE(WinSetWindowPos(f, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE));
  ASSERT_TRUE(PumpUntil([&] { return !w->isMinimized(); }));
  WinQueryWindowPos(f, &swp);
  EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ(swp.cx, 326);
  EXPECT_EQ(swp.cy, 74);
  EXPECT_EQ(w->size(), QSize(326, 74));

  // Minimized again and restored from the desktop (the task list).
  ASSERT_TRUE(WinSetWindowPos(f, HWND_TOP, 80, 90, 326, 110, 0x489));
  WinSetWindowUShort(f, QWS_CYRESTORE, 74);
  ASSERT_TRUE(PumpUntil([&] { return w->isMinimized(); }));
  w->showNormal();
  ASSERT_TRUE(PumpUntil([&] {
    SWP p;
    WinQueryWindowPos(f, &p);
    return !(p.fl & SWP_MINIMIZE);
  }));
  WinQueryWindowPos(f, &swp);
  EXPECT_EQ(swp.cy, 74);
  EXPECT_EQ(w->size(), QSize(326, 74));
}

TEST_F(WindowTest, ClientFillsItsFrame) {
  HWND f = CreateFrame("Client", FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_TASKLIST,
                       WS_VISIBLE, 40, 40, 300, 200);
  HWND client = WinCreateWindow(f, "TWTestPainter", "", WS_VISIBLE, 0, 0, 0, 0, f, HWND_BOTTOM,
                                FID_CLIENT, nullptr, nullptr);
  SWP swp;
  WinQueryWindowPos(client, &swp);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{0, 0, 300, 200}));
  WinSetWindowPos(f, HWND_TOP, 0, 0, 400, 250, SWP_SIZE);
  WinQueryWindowPos(client, &swp);
  EXPECT_EQ(swp.cx, 400);
  EXPECT_EQ(swp.cy, 250);
  EXPECT_EQ(tw::qt::WidgetOf(client)->geometry(), QRect(0, 0, 400, 250));

  // A frameless dialog-border frame keeps its border around the client.
  HWND g = CreateFrame("Panel", FCF_TASKLIST, WS_VISIBLE | FS_DLGBORDER, 40, 40, 100, 50);
  HWND gc = WinCreateWindow(g, "TWTestPainter", "", WS_VISIBLE, 0, 0, 0, 0, g, HWND_BOTTOM,
                            FID_CLIENT, nullptr, nullptr);
  WinQueryWindowPos(gc, &swp);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{3, 3, 94, 44}));
}

TEST_F(WindowTest, FrameFlagsBecomeDecorationsAndTitles) {
  HWND deco = CreateFrame("Queue View", 0xC3B, 0, 0, 0, 0, 0);
  HWND panel = CreateFrame("Tunewell V0.91\xC3\x9F", FCF_TASKLIST, WS_VISIBLE | FS_DLGBORDER, 92,
                           44, 326, 110);
  QWidget* d = tw::qt::WidgetOf(deco);
  QWidget* p = tw::qt::WidgetOf(panel);
  ASSERT_TRUE(d && p);
  EXPECT_TRUE(d->windowFlags() & Qt::WindowTitleHint);
  EXPECT_TRUE(d->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(d->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(d->isVisible());  // style 0: shown later by the program
  EXPECT_TRUE(p->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(p->windowTitle(), QString::fromUtf8("Tunewell V0.91\xC3\x9F"));
  // The shell gave the frame with FCF_SHELLPOSITION a place and a size.
  SWP swp;
  WinQueryWindowPos(deco, &swp);
  EXPECT_GT(swp.cx, 0);
  EXPECT_GT(swp.cy, 0);
  WinShowWindow(deco, TRUE);
  EXPECT_TRUE(d->isVisible());
  WinSetWindowText(deco, "Renamed");
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Renamed"));
  // The frameless panel paints its own border: light at the top left.
  ASSERT_TRUE(PumpUntil([&] { return tw::qt::BackingImage(panel) != nullptr; }));
  Settle();
  QImage grab = tw::qt::GrabWindow(panel);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 0, 109), kWhite);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 325, 0), kBlack);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 50, 50), tw::qt::ColorRgb(CLR_PALEGRAY) & 0xFFFFFF);
}

TEST_F(WindowTest, DestroyedWindowsLeaveNoDrawingBehind) {
  Scene s = MakeScene(nullptr);
  HPS hps = WinGetPS(s.child);
  ASSERT_TRUE(hps);
  WinDestroyWindow(s.frame);
  RECTL r{0, 0, 5, 5};
  WinFillRect(hps, &r, CLR_RED);  // draws nowhere, crashes nothing
  EXPECT_TRUE(WinReleasePS(hps));
  EXPECT_EQ(WinGetPS(s.child), 0u);
  EXPECT_EQ(tw::qt::WidgetOf(s.child), nullptr);
  Settle();
}

}  // namespace

namespace {

TEST_F(WindowTest, DialogFramesTakeTheirTemplatesFrameFlags) {
  static const TWDLGITEM items[] = {{WC_STATIC, "x", 1, 4, 4, 20, 8, WS_VISIBLE}};
  static const TWDLGTEMPLATE templates[] = {
      {7100, "Titled", 10, 10, 100, 60, FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, items, 1},
      {7101, "Panel", 10, 10, 100, 60, FS_DLGBORDER, FCF_TASKLIST, items, 1},
      {7102, "Warning", 10, 10, 100, 60, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMODAL,
       items, 1},
  };
  TwRegisterDialogs(templates, std::size(templates));
  struct Case {
    ULONG id;
    bool frameless;
    LONG border;
    bool closeButton;
    Qt::WindowModality modality;
  } cases[] = {
      {7100, false, 0, true, Qt::NonModal},
      {7101, true, 3, false, Qt::NonModal},
      // A title bar without a system menu: nothing to close it with; while
      // it is up no other window of the program takes input.
      {7102, false, 0, false, Qt::ApplicationModal},
  };
  for (const Case& c : cases) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, WinDefDlgProc, 0, c.id, nullptr);
    ASSERT_TRUE(dlg);
    QWidget* w = tw::qt::WidgetOf(dlg);
    ASSERT_TRUE(w);
    EXPECT_EQ(bool(w->windowFlags() & Qt::FramelessWindowHint), c.frameless) << c.id;
    EXPECT_EQ(tw::qt::FrameBorderWidth(dlg), c.border) << c.id;
    EXPECT_EQ(bool(w->windowFlags() & Qt::WindowCloseButtonHint), c.closeButton) << c.id;
    EXPECT_EQ(w->windowModality(), c.modality) << c.id;
    if (c.modality == Qt::ApplicationModal) {
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(QApplication::activeModalWidget(), w);
    }
    WinDestroyWindow(dlg);
  }
}

}  // namespace
