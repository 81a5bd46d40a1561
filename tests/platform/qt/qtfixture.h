// Shared pieces of the Qt backend's GUI tests: a painting test class whose
// WM_PAINT runs a function of the test, frames, and a small XPM.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/core/wincore.h"
#include "platform/os2.h"
#include "platform/qt/qtwin.h"
#include "tests/support/recorder.h"

namespace qttest {

inline std::map<HWND, std::function<void(HWND)>>& Painters() {
  static std::map<HWND, std::function<void(HWND)>> m;
  return m;
}
inline std::map<HWND, int>& PaintCount() {
  static std::map<HWND, int> m;
  return m;
}

inline MRESULT EXPENTRY PainterProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    ++PaintCount()[hwnd];
    auto it = Painters().find(hwnd);
    if (it != Painters().end() && it->second) {
      it->second(hwnd);
      return nullptr;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A test window whose WM_PAINT calls paint(hwnd).
inline HWND CreatePainter(HWND parent, LONG x, LONG y, LONG cx, LONG cy,
                          std::function<void(HWND)> paint, ULONG id = 1) {
  WinRegisterClass(0, "TWTestPainter", PainterProc, 0, 0);
  HWND h = WinCreateWindow(parent, "TWTestPainter", "", WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP,
                           id, nullptr, nullptr);
  if (paint) Painters()[h] = std::move(paint);
  return h;
}

// A frame: frameless with a dialog border, or decorated by the desktop.
inline HWND CreateFrame(const char* title, ULONG fcf, ULONG style, LONG x, LONG y, LONG cx,
                        LONG cy) {
  FRAMECDATA fcd{sizeof(FRAMECDATA), fcf, 0, 0};
  HWND h = WinCreateWindow(HWND_DESKTOP, WC_FRAME, title, style, x, y, cx, cy, 0, HWND_TOP, 0, &fcd,
                           nullptr);
  if (h && cx > 0 && cy > 0) WinSetWindowPos(h, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
  return h;
}

// A 4 x 3 picture: its bottom-left pixel is blue, bottom-right green,
// top-left red, the rest white.
inline const char* const kTestXpm[] = {
    "4 3 4 1", "r c #FF0000", "w c #FFFFFF", "b c #0000FF", "g c #00FF00", "rwww", "wwww", "bwwg",
};

constexpr ULONG kTestBitmap = 7001;
inline void RegisterTestBitmap() {
  static const TWBITMAPRES table[] = {{kTestBitmap, kTestXpm}};
  TwRegisterBitmaps(table, 1);
}

class QtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Painters().clear();
    PaintCount().clear();
    tw::qt::StartToolkit();  // tests drive Qt objects before any window
  }
  twtest::Pm pm;
  bool PumpUntil(const std::function<bool()>& pred, int ms = 5000) {
    return twtest::PumpUntil(pm.hab, pred, ms);
  }
  // Handles what is waiting now, toolkit events included.
  void Settle() {
    int n = 0;
    PumpUntil([&] { return ++n > 3; }, 1000);
  }
};

constexpr QRgb kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF,
               kBlack = 0x000000;

}  // namespace qttest
