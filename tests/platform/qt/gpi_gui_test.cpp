// The graphics calls on memory presentation spaces and windows: bitmaps are
// bottom-up, blits take offsets (outside the source copies black), text is
// measured as it is drawn.
#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>
#include <cstring>
#include <map>
#include <string>

#include "tests/platform/qt/qtfixture.h"

using namespace qttest;

namespace {

class GpiTest : public QtTest {
 protected:
  // A memory PS with a cx x cy 24-bit bitmap selected, as the info zone makes it.
  struct Strip {
    HDC hdc = 0;
    HPS hps = 0;
    HBITMAP hbm = 0;
  };
  Strip MakeStrip(LONG cx, LONG cy, PBYTE bits = nullptr, ULONG bitCount = 24) {
    Strip s;
    s.hdc = DevOpenDC(pm.hab, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{cx, cy};
    s.hps = GpiCreatePS(pm.hab, s.hdc, &size, PU_PELS | GPIA_ASSOC);
    BITMAPINFOHEADER2 bmp{};
    bmp.cbFix = sizeof bmp;
    bmp.cx = static_cast<ULONG>(cx);
    bmp.cy = static_cast<ULONG>(cy);
    bmp.cPlanes = 1;
    bmp.cBitCount = static_cast<USHORT>(bitCount);
    s.hbm = GpiCreateBitmap(s.hps, &bmp, bits ? CBM_INIT : 0, bits, nullptr);
    GpiSetBitmap(s.hps, s.hbm);
    return s;
  }
  void Free(const Strip& s) {
    GpiSetBitmap(s.hps, 0);
    EXPECT_TRUE(GpiDeleteBitmap(s.hbm));
    EXPECT_TRUE(GpiDestroyPS(s.hps));
    DevCloseDC(s.hdc);
  }
  static QRgb Pel(HPS hps, LONG x, LONG y) {
    POINTL p{x, y};
    return static_cast<QRgb>(GpiQueryPel(hps, &p));
  }
  // Columns 0..cx-1 of row y that are not black.
  static std::pair<LONG, LONG> InkColumns(HPS hps, LONG cx, LONG cy) {
    LONG lo = -1, hi = -1;
    for (LONG x = 0; x < cx; ++x)
      for (LONG y = 0; y < cy; ++y)
        if (Pel(hps, x, y) != kBlack) {
          if (lo < 0) lo = x;
          hi = x;
        }
    return {lo, hi};
  }
};

TEST_F(GpiTest, BitmapDataIsBottomUp) {
  // 2 x 2, 24 bits, rows padded to 4 bytes; the first row is the bottom.
  BYTE bits[] = {0xFF, 0, 0,    0,    0xFF, 0,    0, 0,   // bottom: blue, green (BGR)
                 0,    0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};  // top: red, white
  Strip s = MakeStrip(2, 2, bits);
  ASSERT_TRUE(s.hbm);
  EXPECT_EQ(Pel(s.hps, 0, 0), kBlue);
  EXPECT_EQ(Pel(s.hps, 1, 0), kGreen);
  EXPECT_EQ(Pel(s.hps, 0, 1), kRed);
  EXPECT_EQ(Pel(s.hps, 1, 1), kWhite);
  POINTL outside{2, 0};
  EXPECT_EQ(GpiQueryPel(s.hps, &outside), CLR_ERROR);
  BITMAPINFOHEADER2 info{};
  info.cbFix = 16;
  ASSERT_TRUE(GpiQueryBitmapInfoHeader(s.hbm, &info));
  EXPECT_EQ(info.cx, 2u);
  EXPECT_EQ(info.cy, 2u);
  EXPECT_EQ(info.cBitCount, 24);
  EXPECT_EQ(info.ulCompression, 0u);  // beyond cbFix: untouched
  // Selected into a PS, a bitmap cannot be deleted or selected elsewhere.
  EXPECT_FALSE(GpiDeleteBitmap(s.hbm));
  HPS other = GpiCreatePS(pm.hab, 0, nullptr, 0);
  EXPECT_EQ(GpiSetBitmap(other, s.hbm), HBM_ERROR);
  GpiDestroyPS(other);
  Free(s);
  EXPECT_FALSE(GpiDeleteBitmap(s.hbm));  // stale
}

TEST_F(GpiTest, BlitCopiesFromTheSourceOffsetAndBlackOutside) {
  // Source 8 x 2: column x has red value 10 * x, on both rows.
  Strip src = MakeStrip(8, 2);
  for (LONG x = 0; x < 8; ++x) {
    RECTL col{x, 0, x + 1, 2};
    WinFillRect(src.hps, &col, 0x0A0000 * x + 0x010000);  // an RGB value above 15
  }
  Strip dst = MakeStrip(4, 2);
  struct Case {
    LONG offset;
    QRgb want[4];
  } cases[] = {
      {0, {0x010000, 0x0B0000, 0x150000, 0x1F0000}},
      {3, {0x1F0000, 0x290000, 0x330000, 0x3D0000}},
      {-2, {kBlack, kBlack, 0x010000, 0x0B0000}},
      {6, {0x3D0000, 0x470000, kBlack, kBlack}},
  };
  for (const Case& c : cases) {
    RECTL all{0, 0, 4, 2};
    WinFillRect(dst.hps, &all, CLR_WHITE);
    // Target lower left, target upper right (outside), source lower left.
    POINTL pts[3] = {{0, 0}, {4, 2}, {c.offset, 0}};
    EXPECT_EQ(GpiBitBlt(dst.hps, src.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    for (LONG x = 0; x < 4; ++x)
      EXPECT_EQ(Pel(dst.hps, x, 1), c.want[x]) << "offset " << c.offset << " x " << x;
  }
  POINTL pts[3] = {{0, 0}, {4, 2}, {0, 0}};
  EXPECT_EQ(GpiBitBlt(dst.hps, 0x7777, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  Free(src);
  Free(dst);
}

TEST_F(GpiTest, BlitIntoAWindowShowsOnScreen) {
  Strip src = MakeStrip(10, 4);
  RECTL r{0, 0, 10, 4};
  WinFillRect(src.hps, &r, CLR_RED);
  RECTL top{0, 2, 10, 4};
  WinFillRect(src.hps, &top, CLR_BLUE);
  HWND f = CreateFrame("Blit", FCF_TASKLIST, WS_VISIBLE, 10, 10, 40, 30);
  HWND c = CreatePainter(f, 0, 0, 40, 30, [&](HWND hwnd) {
    RECTL u;
    HPS hps = WinBeginPaint(hwnd, 0, &u);
    WinFillRect(hps, &u, CLR_WHITE);
    POINTL pts[3] = {{5, 6}, {15, 10}, {0, 0}};
    GpiBitBlt(hps, src.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
    WinEndPaint(hps);
  });
  ASSERT_TRUE(PumpUntil([&] { return PaintCount()[c] > 0; }));
  QImage grab = tw::qt::GrabWindow(f);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 5, 6), kRed);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 14, 8), kBlue);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 15, 8), kWhite);
  EXPECT_EQ(tw::qt::GrabPixel(grab, 5, 10), kWhite);
  Free(src);
}

// Counts the paints a widget gets and the part of it they cover.
class PaintSpy : public QObject {
 public:
  explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      painted |= static_cast<QPaintEvent*>(e)->region();
    }
    return false;
  }
  int paints = 0;
  QRegion painted;
};

// Drawing outside WM_PAINT goes to the window's image at once; the screen
// shows all of it with one paint when the loop waits next, in the layer's
// loop and in a loop of the toolkit's own (a modal dialog's).
TEST_F(GpiTest, DrawingOutsideAPaintShowsWithOnePaintWhenTheLoopWaits) {
  HWND f = CreateFrame("Drawn", FCF_TASKLIST, WS_VISIBLE, 10, 10, 60, 40);
  HWND c = CreatePainter(f, 0, 0, 60, 40, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return PaintCount()[c] > 0; }));
  Settle();
  PaintSpy spy(tw::qt::WidgetOf(c));
  auto draw = [&] {
    HPS hps = WinGetPS(c);
    const RECTL cells[] = {{2, 2, 8, 8}, {50, 30, 58, 38}, {20, 15, 30, 20}};
    for (const RECTL& r : cells) WinFillRect(hps, &r, CLR_RED);
    WinReleasePS(hps);
  };
  draw();
  QMSG q;
  WinStartTimer(pm.hab, c, 1, 20);
  while (WinGetMsg(pm.hab, &q, 0, 0, 0) && q.msg != WM_TIMER) WinDispatchMsg(pm.hab, &q);
  WinStopTimer(pm.hab, c, 1);
  EXPECT_EQ(spy.paints, 1);
  const QRect shown[] = {QRect(2, 32, 6, 6), QRect(50, 2, 8, 8), QRect(20, 20, 10, 5)};
  for (const QRect& r : shown) EXPECT_TRUE(spy.painted.contains(r)) << r.x() << "," << r.y();

  draw();
  spy.painted = QRegion();
  QEventLoop modal;
  QTimer::singleShot(50, &modal, &QEventLoop::quit);
  modal.exec();
  EXPECT_EQ(spy.paints, 2);
  for (const QRect& r : shown) EXPECT_TRUE(spy.painted.contains(r)) << r.x() << "," << r.y();
  WinDestroyWindow(f);
}

TEST_F(GpiTest, TextIsDrawnAsWideAsItIsMeasured) {
  // "\x65" is the e of "Straße": a plain e would run on in the hex escape.
  const char* texts[] = {"Tunewell 0.91\xC3\x9F", "ii", "WWWW", "Stra\xC3\x9F\x65 \xE2\x99\xAA"};
  Strip a = MakeStrip(300, 24), b = MakeStrip(300, 24);
  for (HPS hps : {a.hps, b.hps}) {
    GpiSetBackMix(hps, BM_LEAVEALONE);
    GpiSetColor(hps, CLR_RED);
    GpiSetBackColor(hps, CLR_BLACK);
  }
  RECTL strip{0, 0, 300, 24};
  for (const char* t : texts) {
    LONG n = static_cast<LONG>(strlen(t));
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(a.hps, n, t, TXTBOX_COUNT, box));
    LONG w = box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
    EXPECT_EQ(box[TXTBOX_CONCAT].x, w);
    EXPECT_EQ(box[TXTBOX_CONCAT].y, 0);
    EXPECT_GT(box[TXTBOX_TOPLEFT].y, 0);
    EXPECT_LT(box[TXTBOX_BOTTOMLEFT].y, 0);
    // The same width in a window's presentation space.
    HWND f = CreateFrame("T", FCF_TASKLIST, 0, 0, 0, 50, 20);
    HPS wps = WinGetPS(f);
    POINTL wbox[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(wps, n, t, TXTBOX_COUNT, wbox));
    EXPECT_EQ(wbox[TXTBOX_CONCAT].x, w) << t;
    WinReleasePS(wps);
    WinDestroyWindow(f);

    // Drawn in one go, then in two parts joined at the concatenation point:
    // the same pixels, and the ink stays inside the measured width.
    POINTL start{0, 7};
    GpiCharStringPosAt(a.hps, &start, &strip, CHS_OPAQUE, n, t, nullptr);
    LONG half = n / 2;
    while (half > 0 && (t[half] & 0xC0) == 0x80) --half;  // not inside a character
    GpiCharStringPosAt(b.hps, &start, &strip, CHS_OPAQUE, half, t, nullptr);
    POINTL hbox[TXTBOX_COUNT];
    GpiQueryTextBox(b.hps, half, t, TXTBOX_COUNT, hbox);
    POINTL next{hbox[TXTBOX_CONCAT].x, 7};
    GpiCharStringPosAt(b.hps, &next, nullptr, 0, n - half, t + half, nullptr);
    EXPECT_EQ(tw::qt::BitmapImage(a.hbm), tw::qt::BitmapImage(b.hbm)) << t;
    auto [lo, hi] = InkColumns(a.hps, 300, 24);
    EXPECT_GE(lo, 0) << t;
    EXPECT_LT(hi, w + 1) << t;
    EXPECT_GE(hi, w - 4) << t;
  }
  Free(a);
  Free(b);
}

// Texts measured again, between others and after many others, keep their
// own widths: a repeated measurement never takes another text's.
TEST_F(GpiTest, TextsMeasuredAgainKeepTheirWidths) {
  const char* texts[] = {"i", "WW", "i", "mmm", "WW", "ii", "W", "iii", "i", "WW", "mmm", "ii"};
  Strip a = MakeStrip(10, 10);
  std::map<std::string, LONG> first;
  for (const char* t : texts) {
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(a.hps, static_cast<LONG>(strlen(t)), t, TXTBOX_COUNT, box));
    auto [it, fresh] = first.emplace(t, box[TXTBOX_CONCAT].x);
    EXPECT_EQ(box[TXTBOX_CONCAT].x, it->second) << t;
    if (!fresh) continue;
    for (const auto& [other, w] : first) {
      if (other == t) continue;
      EXPECT_NE(w, it->second) << t << " and " << other;
    }
  }
  Free(a);
}

// Control characters in a name (a tab, an escape, DEL) are measured and
// drawn as a '?' each: not as a tab's gap or an empty box.
TEST_F(GpiTest, ControlCharactersShowAsQuestionMarks) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"tab\there.mp3", "tab?here.mp3"},
      {"a\x01\x1b[31m\x7f.mp3", "a??[31m?.mp3"},
  };
  Strip a = MakeStrip(300, 24), b = MakeStrip(300, 24);
  RECTL strip{0, 0, 300, 24};
  POINTL start{0, 7};
  for (const auto& c : cases) {
    LONG n = static_cast<LONG>(strlen(c.text));
    POINTL box[TXTBOX_COUNT], want[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(a.hps, n, c.text, TXTBOX_COUNT, box));
    ASSERT_TRUE(GpiQueryTextBox(b.hps, n, c.shown, TXTBOX_COUNT, want));
    EXPECT_EQ(box[TXTBOX_CONCAT].x, want[TXTBOX_CONCAT].x) << c.shown;
    for (const auto& [hps, t] : {std::pair{a.hps, c.text}, std::pair{b.hps, c.shown}}) {
      GpiSetColor(hps, CLR_RED);
      GpiSetBackColor(hps, CLR_BLACK);
      GpiCharStringPosAt(hps, &start, &strip, CHS_OPAQUE, n, t, nullptr);
    }
    EXPECT_EQ(tw::qt::BitmapImage(a.hbm), tw::qt::BitmapImage(b.hbm)) << c.shown;
  }
  Free(a);
  Free(b);
}

TEST_F(GpiTest, OpaqueTextFillsItsRectangleAndClipsWhenAsked) {
  Strip s = MakeStrip(60, 20);
  RECTL all{0, 0, 60, 20};
  WinFillRect(s.hps, &all, CLR_WHITE);
  GpiSetColor(s.hps, CLR_RED);
  GpiSetBackColor(s.hps, CLR_BLACK);
  RECTL box{0, 0, 20, 20};
  POINTL start{2, 5};
  const char* t = "MMMMMMMMMM";
  ASSERT_EQ(GpiCharStringPosAt(s.hps, &start, &box, CHS_OPAQUE | CHS_CLIP, 10, t, nullptr), GPI_OK);
  EXPECT_EQ(Pel(s.hps, 0, 19), kBlack);   // opaque rectangle
  EXPECT_EQ(Pel(s.hps, 30, 19), kWhite);  // outside it
  for (LONG x = 20; x < 60; ++x)
    for (LONG y = 0; y < 20; ++y) ASSERT_EQ(Pel(s.hps, x, y), kWhite) << x << "," << y;
  Free(s);
}

TEST_F(GpiTest, LinesIncludeBothEndsAndDrawTextErasesItsRectangle) {
  Strip s = MakeStrip(20, 10);
  GpiSetColor(s.hps, CLR_WHITE);
  POINTL a{0, 0}, b{19, 0}, c{19, 9};
  GpiMove(s.hps, &a);
  GpiLine(s.hps, &b);
  GpiLine(s.hps, &c);
  EXPECT_EQ(Pel(s.hps, 0, 0), kWhite);
  EXPECT_EQ(Pel(s.hps, 19, 0), kWhite);
  EXPECT_EQ(Pel(s.hps, 19, 9), kWhite);
  EXPECT_EQ(Pel(s.hps, 18, 9), kBlack);
  EXPECT_EQ(Pel(s.hps, 10, 1), kBlack);

  RECTL r{2, 2, 12, 8};
  EXPECT_EQ(WinDrawText(s.hps, -1, "", &r, CLR_RED, CLR_GREEN, DT_ERASERECT), 0);
  EXPECT_EQ(Pel(s.hps, 2, 2), kGreen);
  EXPECT_EQ(Pel(s.hps, 11, 7), kGreen);
  EXPECT_EQ(Pel(s.hps, 12, 7), kBlack);
  EXPECT_EQ(Pel(s.hps, 11, 8), kBlack);
  Free(s);
}

TEST_F(GpiTest, BadHandlesAndArgumentsAreErrors) {
  RECTL r{0, 0, 1, 1};
  POINTL p{0, 0};
  EXPECT_FALSE(WinFillRect(0x4242, &r, CLR_RED));
  EXPECT_FALSE(GpiSetColor(0x4242, CLR_RED));
  EXPECT_EQ(GpiLine(0x4242, &p), GPI_ERROR);
  EXPECT_EQ(GpiSetBitmap(0x4242, 0), HBM_ERROR);
  EXPECT_EQ(GpiLoadBitmap(0, 0, 999999, 0, 0), 0u);
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, 0, 999999), 0u);
  EXPECT_EQ(DevOpenDC(pm.hab, OD_QUEUED, "*", 0, nullptr, 0), 0u);
  HDC hdc = DevOpenDC(pm.hab, OD_MEMORY, "*", 0, nullptr, 0);
  SIZEL size{1, 1};
  HPS hps = GpiCreatePS(pm.hab, hdc, &size, PU_PELS | GPIA_ASSOC);
  EXPECT_EQ(GpiCreatePS(pm.hab, hdc, &size, PU_PELS | GPIA_ASSOC), 0u);  // one per device
  BITMAPINFOHEADER2 bmp{};
  bmp.cbFix = sizeof bmp;
  bmp.cx = 0;
  bmp.cy = 5;
  bmp.cPlanes = 1;
  bmp.cBitCount = 24;
  EXPECT_EQ(GpiCreateBitmap(hps, &bmp, 0, nullptr, nullptr), 0u);
  EXPECT_FALSE(GpiSetColor(hps, CLR_ERROR));
  // Without a bitmap, drawing succeeds and goes nowhere.
  EXPECT_TRUE(WinFillRect(hps, &r, CLR_RED));
  EXPECT_TRUE(GpiDestroyPS(hps));
  EXPECT_FALSE(GpiDestroyPS(hps));
  EXPECT_EQ(DevCloseDC(hdc), DEV_OK);
  EXPECT_EQ(DevCloseDC(hdc), DEV_ERROR);
}

TEST_F(GpiTest, PointersAndIconsComeFromTheResources) {
  RegisterTestBitmap();
  HPOINTER ptr = WinLoadPointer(HWND_DESKTOP, 0, kTestBitmap);
  ASSERT_TRUE(ptr);
  QImage img = tw::qt::PointerImage(ptr);
  EXPECT_EQ(img.size(), QSize(4, 3));
  EXPECT_EQ(img.pixel(0, 2) & 0xFFFFFF, kBlue);  // bottom left
  HWND f = CreateFrame("Icon", FCF_TASKLIST, WS_VISIBLE, 0, 0, 50, 20);
  EXPECT_TRUE(WinSendMsg(f, WM_SETICON, MPFROMLONG(ptr), nullptr));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(f, WM_QUERYICON, nullptr, nullptr)), ptr);
  EXPECT_FALSE(tw::qt::WidgetOf(f)->windowIcon().isNull());
  HPOINTER file = WinQuerySysPointer(HWND_DESKTOP, SPTR_FILE, FALSE);
  EXPECT_TRUE(file);
  EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, SPTR_FILE, FALSE), file);
  EXPECT_FALSE(WinDestroyPointer(file));  // system pointers stay
  EXPECT_TRUE(WinDestroyPointer(ptr));
}

}  // namespace
