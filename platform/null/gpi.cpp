// Presentation spaces, memory devices, bitmaps, pointers and text without a
// toolkit. Handles live and die as in the Qt backend (a window PS belongs
// to the GUI thread, WinBeginPaint takes the update region), sizes come
// from the resources, text is measured in a fixed cell of 6 by 13 pixels,
// and every drawing call is recorded instead of drawn.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/core/wincore.h"
#include "platform/null/gfxlog.h"
#include "platform/pmgpi.h"
#include "platform/pmres.h"
#include "platform/pmwin.h"

namespace tw::nullgfx {
namespace {

constexpr LONG kCharWidth = 6, kAscent = 10, kDescent = 3;

struct PresSpace {
  bool window = false;  // a window's PS (WinGetPS, WinBeginPaint)
  bool paint = false;   // made by WinBeginPaint, ended by WinEndPaint
  HWND hwnd = 0;
  HDC hdc = 0;
  HBITMAP bitmap = 0;
};

struct Bitmap {
  LONG cx = 0, cy = 0;
  USHORT bitCount = 24;
  HPS selectedIn = 0;
};

struct Objects {
  std::mutex lock;
  ULONG next = 0x100;
  std::unordered_map<ULONG, PresSpace> ps;
  std::unordered_map<ULONG, HPS> dc;  // device → its PS (0: none yet)
  std::unordered_map<ULONG, Bitmap> bmp;
  std::unordered_map<ULONG, bool> ptr;  // pointer → system pointer
  std::unordered_map<LONG, HPOINTER> sysPointers;
  std::vector<GfxCall> calls;
};

Objects& objects() {
  static Objects* o = new Objects;  // never destroyed: other threads may draw at exit
  return *o;
}

// Caller holds the lock.
ULONG NewHandle(Objects& o) {
  for (;;) {
    ULONG h = o.next++;
    if (o.next >= 0x7FFFFFFF) o.next = 0x100;
    if (!o.ps.count(h) && !o.dc.count(h) && !o.bmp.count(h) && !o.ptr.count(h)) return h;
  }
}

PresSpace* FindPS(Objects& o, HPS hps) {
  auto it = o.ps.find(hps);
  return it == o.ps.end() ? nullptr : &it->second;
}

// False for a bad handle or a window PS used off the GUI thread.
bool Usable(Objects& o, HPS hps) {
  PresSpace* ps = FindPS(o, hps);
  return ps && (!ps->window || tw::core::IsGuiThread());
}

// Records a call on a usable PS (caller holds the lock).
bool Record(Objects& o, HPS hps, const char* call, std::string text = {}, ULONG id = 0) {
  if (!Usable(o, hps)) return false;
  o.calls.push_back({call, o.ps[hps].hwnd, std::move(text), id});
  return true;
}

bool ValidColor(LONG l) {
  return (l >= CLR_FALSE && l <= 0xFFFFFF) && l != CLR_ERROR;
}

// The size an XPM text gives in its first line ("w h colours chars").
bool XpmSize(const char* const* xpm, LONG* cx, LONG* cy) {
  if (!xpm || !xpm[0]) return false;
  char* end = nullptr;
  long w = std::strtol(xpm[0], &end, 10);
  long h = std::strtol(end, nullptr, 10);
  if (w <= 0 || h <= 0) return false;
  *cx = w;
  *cy = h;
  return true;
}

LONG TextWidth(PCCH pch, LONG cch) {
  LONG n = 0;
  for (LONG i = 0; i < cch; ++i)
    if ((static_cast<unsigned char>(pch[i]) & 0xC0) != 0x80) ++n;  // UTF-8 lead bytes
  return n * kCharWidth;
}

}  // namespace

std::vector<GfxCall> TakeCalls() {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  std::vector<GfxCall> out;
  out.swap(o.calls);
  return out;
}

}  // namespace tw::nullgfx

using namespace tw::nullgfx;

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
  RECTL r{0, 0, 0, 0};
  tw::core::TakeUpdateRect(hwnd, &r);
  if (prclPaint) *prclPaint = r;
  if (!tw::core::IsGuiThread() || !WinIsWindow(0, hwnd)) return 0;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* ps = hps ? FindPS(o, hps) : nullptr;
  if (ps) return ps->window && ps->hwnd == hwnd ? hps : 0;
  hps = NewHandle(o);
  o.ps[hps] = PresSpace{true, true, hwnd, 0, 0};
  return hps;
}

BOOL WinEndPaint(HPS hps) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* ps = FindPS(o, hps);
  if (!ps || !ps->window) return FALSE;
  if (ps->paint) o.ps.erase(hps);
  return TRUE;
}

HPS WinGetPS(HWND hwnd) {
  if (!tw::core::IsGuiThread() || hwnd == HWND_DESKTOP || !WinIsWindow(0, hwnd)) return 0;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  HPS hps = NewHandle(o);
  o.ps[hps] = PresSpace{true, false, hwnd, 0, 0};
  return hps;
}

BOOL WinReleasePS(HPS hps) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* ps = FindPS(o, hps);
  if (!ps || !ps->window || ps->paint) return FALSE;
  o.ps.erase(hps);
  return TRUE;
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
  if (!prcl || !ValidColor(lColor)) return FALSE;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  return Record(o, hps, "WinFillRect");
}

BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL*, const POINTL* pptlDst, LONG, LONG,
                   ULONG) {
  if (!pptlDst) return FALSE;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  if (!o.bmp.count(hbm)) return FALSE;
  return Record(o, hpsDst, "WinDrawBitmap");
}

LONG WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG, LONG, ULONG flCmd) {
  if (!prcl || !lpchText) return 0;
  if (cchText < 0) cchText = static_cast<LONG>(strlen(lpchText));
  LONG len = 0;  // one line: up to the first line end
  while (len < cchText && lpchText[len] != '\n' && lpchText[len] != '\r') ++len;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  if (!Usable(o, hps)) return 0;
  if (flCmd & DT_QUERYEXTENT) {
    LONG w = TextWidth(lpchText, len);
    *prcl = RECTL{prcl->xLeft, prcl->yTop - kAscent - kDescent, prcl->xLeft + w, prcl->yTop};
    return len;
  }
  Record(o, hps, "WinDrawText", std::string(lpchText, len));
  return len;
}

HDC DevOpenDC(HAB, LONG lType, PCSZ, LONG, PDEVOPENDATA, HDC) {
  if (lType != OD_MEMORY) return 0;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  HDC h = NewHandle(o);
  o.dc[h] = 0;
  return h;
}

HPS DevCloseDC(HDC hdc) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  auto it = o.dc.find(hdc);
  if (it == o.dc.end()) return DEV_ERROR;
  if (PresSpace* ps = FindPS(o, it->second)) ps->hdc = 0;
  o.dc.erase(it);
  return DEV_OK;
}

HPS GpiCreatePS(HAB, HDC hdc, PSIZEL, ULONG) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  if (hdc) {
    auto it = o.dc.find(hdc);
    if (it == o.dc.end() || it->second) return 0;  // one PS per device
  }
  HPS hps = NewHandle(o);
  o.ps[hps] = PresSpace{false, false, 0, hdc, 0};
  if (hdc) o.dc[hdc] = hps;
  return hps;
}

BOOL GpiDestroyPS(HPS hps) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* ps = FindPS(o, hps);
  if (!ps || ps->window) return FALSE;
  if (auto b = o.bmp.find(ps->bitmap); b != o.bmp.end()) b->second.selectedIn = 0;
  if (auto d = o.dc.find(ps->hdc); d != o.dc.end()) d->second = 0;
  o.ps.erase(hps);
  return TRUE;
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  return ValidColor(lColor) && FindPS(o, hps);
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
  return GpiSetColor(hps, lColor);
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  return (lMixMode == BM_OVERPAINT || lMixMode == BM_LEAVEALONE || lMixMode == BM_DEFAULT) &&
         FindPS(o, hps);
}

BOOL GpiMove(HPS hps, PPOINTL pptlPoint) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  return pptlPoint && FindPS(o, hps);
}

LONG GpiLine(HPS hps, PPOINTL pptlEndPoint) {
  if (!pptlEndPoint) return GPI_ERROR;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  return Record(o, hps, "GpiLine") ? GPI_OK : GPI_ERROR;
}

LONG GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL, ULONG, LONG lCount, PCCH pchString,
                        PLONG) {
  if (!pptlStart || lCount < 0 || (lCount > 0 && !pchString)) return GPI_ERROR;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  return Record(o, hps, "GpiCharStringPosAt", std::string(pchString ? pchString : "", lCount))
             ? GPI_OK
             : GPI_ERROR;
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints) {
  if (lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 || !aptlPoints) return FALSE;
  {
    Objects& o = objects();
    std::lock_guard g(o.lock);
    if (!FindPS(o, hps)) return FALSE;
  }
  LONG w = TextWidth(pchString, lCount1);
  const POINTL box[TXTBOX_COUNT] = {
      {0, kAscent}, {0, -kDescent}, {w, kAscent}, {w, -kDescent}, {w, 0}};
  for (LONG i = 0; i < lCount2 && i < TXTBOX_COUNT; ++i) aptlPoints[i] = box[i];
  return TRUE;
}

LONG GpiQueryPel(HPS hps, PPOINTL pptlPoint) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  return pptlPoint && FindPS(o, hps) ? 0 : CLR_ERROR;  // nothing drawn: black
}

HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG, PBYTE, PBITMAPINFO2) {
  if (!pbmpNew || pbmpNew->cbFix < 16 || pbmpNew->cx == 0 || pbmpNew->cy == 0 ||
      pbmpNew->cx > 16384 || pbmpNew->cy > 16384 || pbmpNew->cPlanes != 1)
    return 0;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  if (hps && !FindPS(o, hps)) return 0;
  HBITMAP h = NewHandle(o);
  o.bmp[h] =
      Bitmap{static_cast<LONG>(pbmpNew->cx), static_cast<LONG>(pbmpNew->cy), pbmpNew->cBitCount, 0};
  return h;
}

HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* ps = FindPS(o, hps);
  if (!ps || ps->window) return HBM_ERROR;
  if (hbm) {
    auto b = o.bmp.find(hbm);
    if (b == o.bmp.end() || (b->second.selectedIn && b->second.selectedIn != hps)) return HBM_ERROR;
    b->second.selectedIn = hps;
  }
  HBITMAP old = ps->bitmap;
  if (auto b = o.bmp.find(old); b != o.bmp.end() && old != hbm) b->second.selectedIn = 0;
  ps->bitmap = hbm;
  return old;
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  auto b = o.bmp.find(hbm);
  if (b == o.bmp.end() || b->second.selectedIn) return FALSE;
  o.bmp.erase(b);
  return TRUE;
}

HBITMAP GpiLoadBitmap(HPS hps, HMODULE, ULONG idBitmap, LONG lWidth, LONG lHeight) {
  LONG cx = 0, cy = 0;
  if (!XpmSize(TwFindBitmap(idBitmap), &cx, &cy) && !XpmSize(TwFindPointer(idBitmap), &cx, &cy))
    return 0;
  if (lWidth > 0 && lHeight > 0) {
    cx = lWidth;
    cy = lHeight;
  }
  Objects& o = objects();
  std::lock_guard g(o.lock);
  if (hps && !FindPS(o, hps)) return 0;
  HBITMAP h = NewHandle(o);
  o.bmp[h] = Bitmap{cx, cy, 24, 0};
  o.calls.push_back({"GpiLoadBitmap", 0, {}, idBitmap});
  return h;
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData) {
  if (!pbmpData || pbmpData->cbFix < 16) return FALSE;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  auto b = o.bmp.find(hbm);
  if (b == o.bmp.end()) return FALSE;
  pbmpData->cx = static_cast<ULONG>(b->second.cx);
  pbmpData->cy = static_cast<ULONG>(b->second.cy);
  pbmpData->cPlanes = 1;
  pbmpData->cBitCount = b->second.bitCount;
  return TRUE;
}

LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG, ULONG) {
  if (lCount < 3 || !aptlPoints) return GPI_ERROR;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  if (!Usable(o, hpsSource)) return GPI_ERROR;
  return Record(o, hpsTarget, "GpiBitBlt") ? GPI_OK : GPI_ERROR;
}

HPOINTER WinLoadPointer(HWND, HMODULE, ULONG idres) {
  LONG cx = 0, cy = 0;
  if (!XpmSize(TwFindPointer(idres), &cx, &cy) && !XpmSize(TwFindBitmap(idres), &cx, &cy)) return 0;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  HPOINTER h = NewHandle(o);
  o.ptr[h] = false;
  o.calls.push_back({"WinLoadPointer", 0, {}, idres});
  return h;
}

BOOL WinDestroyPointer(HPOINTER hptr) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  auto it = o.ptr.find(hptr);
  if (it == o.ptr.end() || it->second) return FALSE;
  o.ptr.erase(it);
  return TRUE;
}

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  switch (iptr) {
    case SPTR_ARROW:
    case SPTR_TEXT:
    case SPTR_WAIT:
    case SPTR_FILE:
    case SPTR_FOLDER:
    case SPTR_APPICON: break;
    default: return 0;
  }
  Objects& o = objects();
  std::lock_guard g(o.lock);
  if (auto it = o.sysPointers.find(iptr); it != o.sysPointers.end()) return it->second;
  HPOINTER h = NewHandle(o);
  o.ptr[h] = true;
  o.sysPointers[iptr] = h;
  return h;
}
