// The graphics handle rules both graphics parts share, seen through the
// public calls on the toolkit-free build: devices and their presentation
// spaces, bitmap selection, window presentation spaces, attributes and
// system pointers.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/pmgpi.h"
#include "platform/pmwin.h"
#include "tests/support/recorder.h"

namespace {

// Tests who may hold, share and end a graphics handle, judging by the return values of the public
// calls alone. The fixture makes memory presentation spaces and bitmaps, and the tests take
// handles through making, refusal and release. A refusal comes back as 0, FALSE, HBM_ERROR or
// DEV_ERROR, depending on the call. Inside a test the order counts, since an expectation often
// rests on what the calls before it left selected, open or closed.
class GfxHandles : public ::testing::Test {
 protected:
  // Opens a device of its own for each call, because a device takes one associated space at a
  // time; two calls thus give spaces that do not get in each other's way. The device is noted for
  // TearDown, while the space is left to the caller.
  HPS MemoryPS() {
    HDC hdc = DevOpenDC(pm.hab, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{0, 0};
    HPS hps = GpiCreatePS(pm.hab, hdc, &size, PU_PELS | GPIA_ASSOC);
    devices.push_back(hdc);
    return hps;
  }
  HBITMAP Bitmap(USHORT bits = 24, ULONG cx = 8, ULONG cy = 4) {
    BITMAPINFOHEADER2 h{};
    // 16 bytes reach just through cBitCount: three 4-byte fields and two 2-byte ones. The fields
    // after it are not part of the header passed in.
    h.cbFix = 16;
    h.cx = cx;
    h.cy = cy;
    h.cPlanes = 1;
    h.cBitCount = bits;
    return GpiCreateBitmap(0, &h, 0, nullptr, nullptr);
  }
  void TearDown() override {
    for (HDC hdc : devices) DevCloseDC(hdc);
  }

  twtest::Pm pm;
  std::vector<HDC> devices;
};

TEST_F(GfxHandles, ADeviceHasOnePresentationSpaceAtATimeAndTheSpaceMayOutliveIt) {
  EXPECT_EQ(DevOpenDC(pm.hab, OD_DIRECT, "*", 0, nullptr, 0), 0u) << "memory devices only";
  EXPECT_EQ(GpiCreatePS(pm.hab, 0, nullptr, PU_PELS | GPIA_ASSOC), 0u) << "associated with nothing";
  // Opened here and not through MemoryPS, since the test closes the device itself and counts the
  // second close as an error.
  HDC hdc = DevOpenDC(pm.hab, OD_MEMORY, "*", 0, nullptr, 0);
  ASSERT_NE(hdc, 0u);
  SIZEL size{0, 0};
  HPS hps = GpiCreatePS(pm.hab, hdc, &size, PU_PELS | GPIA_ASSOC);
  ASSERT_NE(hps, 0u);
  EXPECT_EQ(GpiCreatePS(pm.hab, hdc, &size, PU_PELS | GPIA_ASSOC), 0u);
  EXPECT_FALSE(GpiSetColor(hdc, CLR_RED)) << "a device is not a presentation space";
  EXPECT_TRUE(GpiDestroyPS(hps));
  EXPECT_FALSE(GpiDestroyPS(hps));
  hps = GpiCreatePS(pm.hab, hdc, &size, PU_PELS | GPIA_ASSOC);
  EXPECT_NE(hps, 0u) << "the device is free again";
  EXPECT_EQ(DevCloseDC(hdc), DEV_OK);
  EXPECT_EQ(DevCloseDC(hdc), DEV_ERROR);
  EXPECT_TRUE(GpiSetColor(hps, CLR_RED)) << "the space outlives its device";
  EXPECT_TRUE(GpiDestroyPS(hps));
}

TEST_F(GfxHandles, ABitmapIsSelectedIntoOneSpaceAndCannotBeDeletedThere) {
  HPS a = MemoryPS(), b = MemoryPS();
  HBITMAP first = Bitmap(), second = Bitmap();
  ASSERT_NE(first, 0u);
  // The return value is the bitmap that was selected before, so 0 here means the space was empty,
  // and a failure needs HBM_ERROR to tell it apart.
  EXPECT_EQ(GpiSetBitmap(a, first), 0u);
  EXPECT_EQ(GpiSetBitmap(b, first), HBM_ERROR) << "selected elsewhere";
  EXPECT_FALSE(GpiDeleteBitmap(first));
  EXPECT_EQ(GpiSetBitmap(a, first), first) << "selecting it again where it is";
  EXPECT_FALSE(GpiDeleteBitmap(first));
  EXPECT_EQ(GpiSetBitmap(a, second), first);
  EXPECT_EQ(GpiSetBitmap(b, first), 0u) << "free once another took its place";
  EXPECT_TRUE(GpiDestroyPS(a));
  EXPECT_TRUE(GpiDeleteBitmap(second)) << "destroying the space lets its bitmap go";
  // Selecting 0 takes the bitmap out without putting another in, which is what lets the delete on
  // the next line succeed.
  EXPECT_EQ(GpiSetBitmap(b, 0), first);
  EXPECT_TRUE(GpiDeleteBitmap(first));
  EXPECT_FALSE(GpiDeleteBitmap(first));
  EXPECT_EQ(GpiSetBitmap(b, first), HBM_ERROR) << "deleted";
  EXPECT_FALSE(GpiDeleteBitmap(b)) << "a presentation space is not a bitmap";
  EXPECT_TRUE(GpiDestroyPS(b));
}

TEST_F(GfxHandles, BitmapHeadersAreCheckedAndReportedWithinTheirSize) {
  // Depths 1, 4, 8, 24 and 32 are taken, 16 and 0 are not, and neither side may be 0. The width
  // limit is tried on both edges: 16384 passes and 16385 fails. The wide bitmap that is made is
  // one row high, so it needs only about 48 KB at 24 bits.
  struct Case {
    USHORT bits;
    ULONG cx, cy;
    bool made;
  } cases[] = {
      {1, 8, 4, true},   {4, 8, 4, true},       {8, 8, 4, true},      {24, 8, 4, true},
      {32, 8, 4, true},  {16, 8, 4, false},     {0, 8, 4, false},     {24, 0, 4, false},
      {24, 8, 0, false}, {24, 16385, 4, false}, {24, 16384, 1, true},
  };
  for (const Case& c : cases) {
    HBITMAP hbm = Bitmap(c.bits, c.cx, c.cy);
    EXPECT_EQ(hbm != 0, c.made) << c.bits << " bits, " << c.cx << " x " << c.cy;
    if (!hbm) continue;
    BITMAPINFOHEADER2 info;
    // The pattern shows which bytes the query writes: with cbFix at 16, ulCompression starts at
    // byte 16 and must still read 0xABABABAB.
    std::memset(&info, 0xAB, sizeof info);
    info.cbFix = 16;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &info));
    EXPECT_EQ(info.cx, c.cx);
    EXPECT_EQ(info.cy, c.cy);
    EXPECT_EQ(info.cPlanes, 1);
    EXPECT_EQ(info.cBitCount, c.bits);
    EXPECT_EQ(info.ulCompression, 0xABABABABu) << "written past its cbFix";
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
  }
  BITMAPINFOHEADER2 twoPlanes{};
  twoPlanes.cbFix = 16;
  twoPlanes.cx = twoPlanes.cy = 2;
  twoPlanes.cPlanes = 2;
  twoPlanes.cBitCount = 24;
  EXPECT_EQ(GpiCreateBitmap(0, &twoPlanes, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(GpiCreateBitmap(0x4242, &twoPlanes, 0, nullptr, nullptr), 0u);
}

TEST_F(GfxHandles, AttributesTakeValidValuesOnValidSpaces) {
  HPS hps = MemoryPS();
  // The setters share one signature, so a row can name its call. For GpiSetColor the rows stand on
  // the edges: CLR_FALSE passes and one less fails, 0xFFFFFF passes and 0x1000000 fails.
  struct Case {
    BOOL (*set)(HPS, LONG);
    LONG value;
    bool ok;
  } cases[] = {
      {GpiSetColor, CLR_RED, true},         {GpiSetColor, CLR_FALSE, true},
      {GpiSetColor, CLR_DEFAULT, true},     {GpiSetColor, 0xFFFFFF, true},
      {GpiSetColor, CLR_FALSE - 1, false},  {GpiSetColor, 0x1000000, false},
      {GpiSetColor, CLR_ERROR, false},      {GpiSetBackColor, CLR_WHITE, true},
      {GpiSetBackColor, CLR_ERROR, false},  {GpiSetBackMix, BM_DEFAULT, true},
      {GpiSetBackMix, BM_OR, true},         {GpiSetBackMix, BM_OVERPAINT, true},
      {GpiSetBackMix, BM_LEAVEALONE, true}, {GpiSetBackMix, 42, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].set(hps, cases[i].value) != 0, cases[i].ok) << "case " << i;
    EXPECT_FALSE(cases[i].set(0x4242, cases[i].value)) << "case " << i << " on a bad handle";
  }
  POINTL p{3, 4};
  EXPECT_TRUE(GpiMove(hps, &p));
  EXPECT_FALSE(GpiMove(hps, nullptr));
  EXPECT_FALSE(GpiMove(0x4242, &p));
}

TEST_F(GfxHandles, WindowSpacesFollowThePaintRulesAndStayOnTheGuiThread) {
  HWND hwnd = twtest::Recorder::Create(HWND_DESKTOP, 1);
  HWND other = twtest::Recorder::Create(HWND_DESKTOP, 2);
  EXPECT_EQ(WinGetPS(HWND_DESKTOP), 0u);
  EXPECT_EQ(WinGetPS(0x4242), 0u);
  RECTL r;
  HPS paint = WinBeginPaint(hwnd, 0, &r);
  ASSERT_NE(paint, 0u);
  EXPECT_FALSE(WinReleasePS(paint)) << "ended by WinEndPaint only";
  EXPECT_FALSE(GpiDestroyPS(paint));
  EXPECT_EQ(GpiSetBitmap(paint, 0), HBM_ERROR) << "no bitmaps in a window's space";
  EXPECT_TRUE(WinEndPaint(paint));
  EXPECT_FALSE(WinEndPaint(paint));

  // Unlike the paint space before it, this one comes from WinGetPS. WinBeginPaint borrows it and
  // returns the same handle, and WinEndPaint only ends the borrowing: the handle goes on working
  // until WinReleasePS.
  HPS cached = WinGetPS(hwnd);
  ASSERT_NE(cached, 0u);
  EXPECT_EQ(WinBeginPaint(hwnd, cached, &r), cached) << "a window's own space is lent";
  EXPECT_EQ(WinBeginPaint(other, cached, &r), 0u) << "another window's space";
  EXPECT_EQ(WinBeginPaint(hwnd, MemoryPS(), &r), 0u) << "a memory space";
  EXPECT_TRUE(WinEndPaint(cached));
  EXPECT_FALSE(GpiDestroyPS(cached));

  RECTL box{0, 0, 4, 4};
  HPS memory = MemoryPS();
  // The thread only stores its results; they are checked after join(), when it can no longer write
  // to them.
  bool offThread[4] = {};
  std::thread([&] {
    offThread[0] = WinGetPS(hwnd) != 0;
    offThread[1] = WinBeginPaint(hwnd, 0, &r) != 0;
    offThread[2] = WinFillRect(cached, &box, CLR_RED);
    offThread[3] = WinFillRect(memory, &box, CLR_RED);
  }).join();
  EXPECT_FALSE(offThread[0]);
  EXPECT_FALSE(offThread[1]);
  EXPECT_FALSE(offThread[2]) << "a window's space belongs to the GUI thread";
  EXPECT_TRUE(offThread[3]) << "memory spaces work anywhere";
  // The same call on the same handle now succeeds, so the failure in the thread came from the
  // thread and not from a dead space.
  EXPECT_TRUE(WinFillRect(cached, &box, CLR_RED));
  EXPECT_TRUE(WinReleasePS(cached));
  EXPECT_FALSE(WinReleasePS(cached));
  WinDestroyWindow(hwnd);
  WinDestroyWindow(other);
}

TEST_F(GfxHandles, SystemPointersAreMadeOnceAndNeverDestroyed) {
  EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, 9999, FALSE), 0u);
  // Either thread may be the first to ask for the folder pointer. Each writes its own element, and
  // the values are compared only after join().
  HPOINTER seen[2] = {};
  std::thread t([&] { seen[0] = WinQuerySysPointer(HWND_DESKTOP, SPTR_FOLDER, FALSE); });
  seen[1] = WinQuerySysPointer(HWND_DESKTOP, SPTR_FOLDER, FALSE);
  t.join();
  ASSERT_NE(seen[0], 0u);
  EXPECT_EQ(seen[0], seen[1]) << "one pointer, whichever thread asked first";
  EXPECT_NE(WinQuerySysPointer(HWND_DESKTOP, SPTR_FILE, FALSE), seen[0]);
  EXPECT_FALSE(WinDestroyPointer(seen[0]));
  EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, SPTR_FOLDER, FALSE), seen[0]);
  EXPECT_FALSE(WinDestroyPointer(0x4242));
}

}  // namespace
