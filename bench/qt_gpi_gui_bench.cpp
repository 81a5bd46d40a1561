// Cost of the drawing calls a display makes on every timer tick: a strip
// blit and glyph bitmaps into a window's presentation space, and the text of
// an off-screen strip (drawn only when the text changes).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "platform/os2.h"
#include "resources/ids.h"

namespace {

// The handles the benchmarks draw with, built once by S() and kept until the process ends.
struct Scene {
  HAB hab = 0;
  HWND frame = 0, zone = 0;
  HPS strip = 0;
  HBITMAP glyph = 0;
};

MRESULT EXPENTRY fnBenchZone(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The static initialiser runs on the first call only, so window and bitmap set-up happens once,
// before the caller's timed loop.
Scene& S() {
  static Scene* s = [] {
    // Must precede WinInitialize, as Qt picks its platform when the application starts; the 0
    // keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* sc = new Scene;
    sc->hab = WinInitialize(0);
    WinCreateMsgQueue(sc->hab, 0);
    WinRegisterClass(sc->hab, "TWBenchZone", fnBenchZone, 0, 0);
    FRAMECDATA fcd{sizeof fcd, FCF_TASKLIST, 0, 0};
    sc->frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "bench", WS_VISIBLE | FS_DLGBORDER, 0, 0,
                                326, 110, 0, HWND_TOP, 0, &fcd, nullptr);
    WinSetWindowPos(sc->frame, HWND_TOP, 10, 10, 326, 110, SWP_MOVE | SWP_SIZE);
    sc->zone = WinCreateWindow(sc->frame, "TWBenchZone", "", WS_VISIBLE, 6, 42, 313, 62, sc->frame,
                               HWND_TOP, ID_INFOZONE, nullptr, nullptr);
    HDC hdc = DevOpenDC(sc->hab, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{550, 24};
    sc->strip = GpiCreatePS(sc->hab, hdc, &size, PU_PELS | GPIA_ASSOC);
    BITMAPINFOHEADER2 bmp{};
    bmp.cbFix = sizeof bmp;
    bmp.cx = 550;
    bmp.cy = 24;
    bmp.cPlanes = 1;
    bmp.cBitCount = 24;
    // A memory presentation space has no surface to draw on until a bitmap is selected into it.
    GpiSetBitmap(sc->strip, GpiCreateBitmap(sc->strip, &bmp, 0, nullptr, nullptr));
    GpiSetBackMix(sc->strip, BM_OVERPAINT);
    GpiSetColor(sc->strip, CLR_RED);
    GpiSetBackColor(sc->strip, CLR_BLACK);
    sc->glyph = GpiLoadBitmap(0, 0, BMP_NUM_0, 0, 0);
    return sc;
  }();
  return *s;
}

void BM_StripBlitToWindow(benchmark::State& state) {
  Scene& s = S();
  // Taken outside the loop, so the figure is for the blit alone; BM_TickDrawing also pays for
  // getting and releasing it.
  HPS hps = WinGetPS(s.zone);
  LONG x = 0;
  for (auto _ : state) {
    // Target corners, then the source's lower left: 307 x 23 pels, unscaled. The offset x stops at
    // 199, and 199 + 307 = 506 stays within the strip's 550.
    POINTL pts[3] = {{3, 35}, {310, 58}, {x, 0}};
    benchmark::DoNotOptimize(GpiBitBlt(hps, s.strip, 3, pts, ROP_SRCCOPY, BBO_IGNORE));
    x = (x + 1) % 200;
  }
  WinReleasePS(hps);
}
BENCHMARK(BM_StripBlitToWindow);

void BM_GlyphToWindow(benchmark::State& state) {
  Scene& s = S();
  HPS hps = WinGetPS(s.zone);
  POINTL at{216, 3};
  for (auto _ : state)
    benchmark::DoNotOptimize(WinDrawBitmap(hps, s.glyph, nullptr, &at, 0, 0, DBM_NORMAL));
  WinReleasePS(hps);
}
BENCHMARK(BM_GlyphToWindow);

// What one counting and scrolling tick draws: a PS, the colon and four
// digits, the strip, and the PS released.
void BM_TickDrawing(benchmark::State& state) {
  Scene& s = S();
  // The colon's place, 258, lies between the digit pairs 216, 237 and 268, 289; the same digit
  // bitmap is drawn at all five.
  const LONG xs[] = {258, 216, 237, 268, 289};
  LONG x = 0;
  for (auto _ : state) {
    HPS hps = WinGetPS(s.zone);
    for (LONG at : xs) {
      POINTL p{at, 3};
      WinDrawBitmap(hps, s.glyph, nullptr, &p, 0, 0, DBM_NORMAL);
    }
    POINTL pts[3] = {{3, 35}, {310, 58}, {x, 0}};
    GpiBitBlt(hps, s.strip, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
    WinReleasePS(hps);
    x = (x + 1) % 200;
  }
}
BENCHMARK(BM_TickDrawing);

void BM_StripText(benchmark::State& state) {
  Scene& s = S();
  const char* psz = "A rather long song name - Some Artist - Live at the Hall.mp3";
  POINTL start{0, 7};
  // With CHS_OPAQUE this whole rectangle is filled with the background colour before the text, so
  // each pass wipes the previous one.
  RECTL all{0, 0, 550, 24};
  for (auto _ : state)
    benchmark::DoNotOptimize(GpiCharStringPosAt(s.strip, &start, &all, CHS_OPAQUE,
                                                static_cast<LONG>(strlen(psz)), psz, nullptr));
}
BENCHMARK(BM_StripText);

}  // namespace

BENCHMARK_MAIN();
