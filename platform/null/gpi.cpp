// Drawing, bitmaps, pointers and text without a toolkit. The handles and
// their rules are the layer's shared table (as in the Qt backend); sizes
// come from the resources, text is measured in a fixed cell of 6 by 13
// pixels, and every drawing call is recorded instead of drawn.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/core/gfxhandles.h"
#include "platform/null/gfxlog.h"
#include "platform/pmgpi.h"
#include "platform/pmres.h"
#include "platform/pmwin.h"

namespace tw::nullgfx {
namespace {

// Ascent and descent add up to the 13 pixel cell height. WinDrawText and GpiQueryTextBox both
// measure with these values, so the two agree on the size of a text.
constexpr LONG kCharWidth = 6, kAscent = 10, kDescent = 3;

using tw::gfx::Objects;
using tw::gfx::Table;

// What was drawn, in order (guarded by the table's lock).
std::vector<GfxCall>& Calls() {
  // Leaked on purpose: a drawing call made while static objects are being destroyed still finds a
  // live list.
  static std::vector<GfxCall>& calls = *new std::vector<GfxCall>;  // never destroyed
  return calls;
}

// Records a call on a usable PS (caller holds the lock).
bool Record(Table& o, HPS hps, const char* call, std::string text = {}, ULONG id = 0) {
  // Usable has to come first, because the next line dereferences what FindPS returns without a
  // test. A refused call leaves no trace in the list.
  if (!o.Usable(hps)) return false;
  Calls().push_back({call, o.FindPS(hps)->hwnd, std::move(text), id});
  return true;
}

// The size an XPM text gives in its first line ("w h colours chars").
bool XpmSize(const char* const* xpm, LONG* cx, LONG* cy) {
  if (!xpm || !xpm[0]) return false;
  char* end = nullptr;
  // For "32 16 4 1" the first strtol gives 32 and leaves end before " 16 4 1", from which the
  // second reads 16. Text without numbers gives 0 and is refused below, with *cx and *cy
  // untouched, so callers can go on to try another table.
  long w = std::strtol(xpm[0], &end, 10);
  long h = std::strtol(end, nullptr, 10);
  if (w <= 0 || h <= 0) return false;
  *cx = w;
  *cy = h;
  return true;
}

// Counts characters, not bytes: a two-byte UTF-8 letter is 6 pixels wide, not 12. With cch 0 the
// pointer is not read and may be null.
LONG TextWidth(PCCH pch, LONG cch) {
  LONG n = 0;
  for (LONG i = 0; i < cch; ++i)
    if ((static_cast<unsigned char>(pch[i]) & 0xC0) != 0x80) ++n;  // UTF-8 lead bytes
  return n * kCharWidth;
}

}  // namespace

std::vector<GfxCall> TakeCalls() {
  Table& o = Objects();
  std::lock_guard g(o.lock);
  std::vector<GfxCall> out;
  // The swap under the lock hands over the whole list and leaves an empty one, so a call recorded
  // by another thread lands in exactly one batch.
  out.swap(Calls());
  return out;
}

}  // namespace tw::nullgfx

using namespace tw::nullgfx;

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
  if (!prcl || !tw::gfx::ValidColor(lColor)) return FALSE;
  Table& o = Objects();
  std::lock_guard g(o.lock);
  return Record(o, hps, "WinFillRect");
}

BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL*, const POINTL* pptlDst, LONG, LONG,
                   ULONG) {
  if (!pptlDst) return FALSE;
  Table& o = Objects();
  std::lock_guard g(o.lock);
  // Looked up under the same lock as the recording; an unknown bitmap fails without leaving an
  // entry.
  if (!o.FindBitmap(hbm)) return FALSE;
  return Record(o, hpsDst, "WinDrawBitmap");
}

LONG WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG, LONG, ULONG flCmd) {
  if (!prcl || !lpchText) return 0;
  // A negative count means the text ends at its null byte. "ab\ncd" with -1 becomes 5, and the
  // loop below then stops at 2.
  if (cchText < 0) cchText = static_cast<LONG>(strlen(lpchText));
  LONG len = 0;  // one line: up to the first line end
  while (len < cchText && lpchText[len] != '\n' && lpchText[len] != '\r') ++len;
  Table& o = Objects();
  std::lock_guard g(o.lock);
  if (!o.Usable(hps)) return 0;
  // Measuring only: the rectangle shrinks to the text from its top left corner and nothing is
  // recorded. Since y grows upwards, "ab" at xLeft 10, yTop 100 gives left 10, bottom 87, right
  // 22, top 100.
  if (flCmd & DT_QUERYEXTENT) {
    LONG w = TextWidth(lpchText, len);
    *prcl = RECTL{prcl->xLeft, prcl->yTop - kAscent - kDescent, prcl->xLeft + w, prcl->yTop};
    return len;
  }
  Record(o, hps, "WinDrawText", std::string(lpchText, len));
  return len;
}

LONG GpiLine(HPS hps, PPOINTL pptlEndPoint) {
  if (!pptlEndPoint) return GPI_ERROR;
  Table& o = Objects();
  std::lock_guard g(o.lock);
  return Record(o, hps, "GpiLine") ? GPI_OK : GPI_ERROR;
}

LONG GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL, ULONG, LONG lCount, PCCH pchString,
                        PLONG) {
  if (!pptlStart || lCount < 0 || (lCount > 0 && !pchString)) return GPI_ERROR;
  Table& o = Objects();
  std::lock_guard g(o.lock);
  // A null string is allowed with count 0; the "" keeps std::string from being built on a null
  // pointer.
  return Record(o, hps, "GpiCharStringPosAt", std::string(pchString ? pchString : "", lCount))
             ? GPI_OK
             : GPI_ERROR;
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints) {
  if (lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 || !aptlPoints) return FALSE;
  {
    Table& o = Objects();
    std::lock_guard g(o.lock);
    // Measuring asks only that the PS exists, not that it is Usable as drawing does. The lock can
    // go before the arithmetic, which touches nothing shared.
    if (!o.FindPS(hps)) return FALSE;
  }
  LONG w = TextWidth(pchString, lCount1);
  // Corners relative to the start of the baseline, then the point where following text would
  // begin. Three ASCII letters give w = 18, so the top right is (18, 10) and the last point (18,
  // 0). A smaller lCount2 gets just the leading points.
  const POINTL box[TXTBOX_COUNT] = {
      {0, kAscent}, {0, -kDescent}, {w, kAscent}, {w, -kDescent}, {w, 0}};
  for (LONG i = 0; i < lCount2 && i < TXTBOX_COUNT; ++i) aptlPoints[i] = box[i];
  return TRUE;
}

LONG GpiQueryPel(HPS hps, PPOINTL pptlPoint) {
  Table& o = Objects();
  std::lock_guard g(o.lock);
  return pptlPoint && o.FindPS(hps) ? 0 : CLR_ERROR;  // nothing drawn: black
}

HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG, PBYTE, PBITMAPINFO2) {
  if (!tw::gfx::ValidBitmapHeader(pbmpNew)) return 0;
  Table& o = Objects();
  std::lock_guard g(o.lock);
  return o.AddBitmap(hps, static_cast<LONG>(pbmpNew->cx), static_cast<LONG>(pbmpNew->cy),
                     pbmpNew->cBitCount, tw::gfx::NoneOwned<tw::gfx::BitmapPixels>());
}

HBITMAP GpiLoadBitmap(HPS hps, HMODULE, ULONG idBitmap, LONG lWidth, LONG lHeight) {
  LONG cx = 0, cy = 0;
  if (!XpmSize(TwFindBitmap(idBitmap), &cx, &cy) && !XpmSize(TwFindPointer(idBitmap), &cx, &cy))
    return 0;
  // Both sizes must be positive to replace the resource's own: a 16 by 16 bitmap asked for as 32
  // by 0 stays 16 by 16.
  if (lWidth > 0 && lHeight > 0) {
    cx = lWidth;
    cy = lHeight;
  }
  Table& o = Objects();
  std::lock_guard g(o.lock);
  HBITMAP h = o.AddBitmap(hps, cx, cy, 24, tw::gfx::NoneOwned<tw::gfx::BitmapPixels>());
  // Pushed directly, not through Record, because loading draws on no window; a failed load is not
  // listed.
  if (h) Calls().push_back({"GpiLoadBitmap", 0, {}, idBitmap});
  return h;
}

LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG, ULONG) {
  // Three points are the least a copy needs: two corners of the target and one of the source.
  if (lCount < 3 || !aptlPoints) return GPI_ERROR;
  Table& o = Objects();
  std::lock_guard g(o.lock);
  if (!o.Usable(hpsSource)) return GPI_ERROR;
  return Record(o, hpsTarget, "GpiBitBlt") ? GPI_OK : GPI_ERROR;
}

HPOINTER WinLoadPointer(HWND, HMODULE, ULONG idres) {
  LONG cx = 0, cy = 0;
  // The pointer table is tried first here, the reverse of GpiLoadBitmap, which matters when both
  // hold the same id. The size only proves that the resource exists and is readable; it is not
  // passed on.
  if (!XpmSize(TwFindPointer(idres), &cx, &cy) && !XpmSize(TwFindBitmap(idres), &cx, &cy)) return 0;
  Table& o = Objects();
  std::lock_guard g(o.lock);
  Calls().push_back({"WinLoadPointer", 0, {}, idres});
  return o.AddPointer(tw::gfx::NoneOwned<tw::gfx::PointerPixels>());
}

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  return Objects().SystemPointer(iptr, [] { return tw::gfx::NoneOwned<tw::gfx::PointerPixels>(); });
}
