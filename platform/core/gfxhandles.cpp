// The graphics handle table and the calls that only keep its books.
#include "platform/core/gfxhandles.h"

#include <algorithm>
#include <cstring>

#include "platform/core/wincore.h"

namespace tw::gfx {
namespace {

using Starter = void (*)();
// Keeps the books on presentation spaces, memory devices, bitmaps and pointers, and decides when
// each may be selected, released or destroyed. The public calls at the end take the table's lock
// through Locked and run a Table method or set an attribute; the Table methods defined here expect
// that lock to be held. Objects refer to each other by handle from both sides (device and PS, PS
// and selected bitmap), so whatever breaks a link must clear the other side too. Calls that make a
// presentation space run the toolkit starter first, before taking the lock.
constinit Starter toolkitStarter = nullptr;

// Runs on each call that may make a presentation space, so the registered function is called
// repeatedly, not just once.
void StartToolkit() {
  if (toolkitStarter) toolkitStarter();
}

}  // namespace

void SetToolkitStarter(void (*start)()) {
  toolkitStarter = start;
}

Table& Objects() {
  static Table& table = *new Table;  // never destroyed: other threads may draw at exit
  return table;
}

// One range covers the CLR_ constants from CLR_FALSE upwards as well as 24-bit RGB values;
// CLR_ERROR is refused by name.
bool ValidColor(LONG color) {
  return (color >= CLR_FALSE && color <= 0xFFFFFF) && color != CLR_ERROR;
}

bool IsSystemPointerId(LONG iptr) {
  switch (iptr) {
    case SPTR_ARROW:
    case SPTR_TEXT:
    case SPTR_WAIT:
    case SPTR_FILE:
    case SPTR_FOLDER:
    case SPTR_APPICON: return true;
    default: return false;
  }
}

bool ValidBitmapHeader(const BITMAPINFOHEADER2* h) {
  // 16 bytes reach exactly through cBitCount (4 + 4 + 4 + 2 + 2), so the fields read below are
  // ones the caller has supplied.
  if (!h || h->cbFix < 16) return false;
  if (h->cx == 0 || h->cy == 0 || h->cx > 16384 || h->cy > 16384 || h->cPlanes != 1) return false;
  const USHORT bits = h->cBitCount;
  return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// ---- Lookups ------------------------------------------------------------------------------

ULONG Table::NewHandle() {
  for (;;) {
    ULONG h = next_++;
    if (next_ >= 0x7FFFFFFF) next_ = 0x100;
    if (!ps_.count(h) && !dc_.count(h) && !bmp_.count(h) && !ptr_.count(h)) return h;
  }
}

PresSpace* Table::FindPS(HPS hps) {
  auto it = ps_.find(hps);
  return it == ps_.end() ? nullptr : &it->second;
}

Bitmap* Table::FindBitmap(HBITMAP hbm) {
  auto it = bmp_.find(hbm);
  return it == bmp_.end() ? nullptr : &it->second;
}

Pointer* Table::FindPointer(HPOINTER hptr) {
  auto it = ptr_.find(hptr);
  return it == ptr_.end() ? nullptr : &it->second;
}

bool Table::Usable(HPS hps) {
  const PresSpace* ps = FindPS(hps);
  return ps && (!ps->window || !ps->hwnd || core::IsGuiThread());
}

// The PS is only checked for existence, not linked: the bitmap starts unselected and needs
// SetBitmap. On failure the pixels are freed with the parameter that owns them.
HBITMAP Table::AddBitmap(HPS hps, LONG cx, LONG cy, USHORT bitCount, Owned<BitmapPixels> pixels) {
  if (hps && !FindPS(hps)) return 0;
  HBITMAP h = NewHandle();
  bmp_.emplace(h, Bitmap{cx, cy, bitCount, 0, std::move(pixels)});
  return h;
}

HPOINTER Table::AddPointer(Owned<PointerPixels> pixels) {
  HPOINTER h = NewHandle();
  ptr_.emplace(h, Pointer{false, std::move(pixels)});
  return h;
}

HPOINTER Table::FindSystemPointer(LONG iptr) {
  auto it = sysPointers_.find(iptr);
  return it == sysPointers_.end() ? 0 : it->second;
}

// Looks again because SystemPointer makes the pixels without the lock. If another thread got there
// first, its handle is returned and the pixels passed in are freed.
HPOINTER Table::KeepSystemPointer(LONG iptr, Owned<PointerPixels> pixels) {
  if (HPOINTER h = FindSystemPointer(iptr)) return h;  // made meanwhile on another thread
  HPOINTER h = AddPointer(std::move(pixels));
  ptr_.at(h).system = true;
  sysPointers_[iptr] = h;
  return h;
}

// ---- Window presentation spaces -----------------------------------------------------------

HPS Table::BeginPaint(HWND hwnd, HPS hps, const RECTL& update) {
  // A handle not in the table is treated like 0 and gets a new space; a known one must be a window
  // PS of this same window.
  PresSpace* ps = hps ? FindPS(hps) : nullptr;
  if (ps && !(ps->window && ps->hwnd == hwnd)) return 0;
  if (!ps) {
    hps = NewHandle();
    ps = &ps_[hps];
    ps->window = true;
    ps->paint = true;
    ps->hwnd = hwnd;
  }
  ps->hasClip = true;
  ps->clip = update;
  return hps;
}

BOOL Table::EndPaint(HPS hps) {
  PresSpace* ps = FindPS(hps);
  if (!ps || !ps->window) return FALSE;
  // The paint flag tells who owns the space: one made by BeginPaint ends here, one from GetPS
  // lives on until ReleasePS.
  if (ps->paint)
    ps_.erase(hps);
  else
    ps->hasClip = false;  // a WinGetPS space lent to WinBeginPaint
  return TRUE;
}

HPS Table::GetPS(HWND hwnd) {
  HPS hps = NewHandle();
  PresSpace& ps = ps_[hps];
  ps.window = true;
  ps.hwnd = hwnd;
  return hps;
}

BOOL Table::ReleasePS(HPS hps) {
  PresSpace* ps = FindPS(hps);
  // A space made by BeginPaint is refused, since EndPaint is what removes it.
  if (!ps || !ps->window || ps->paint) return FALSE;
  ps_.erase(hps);
  return TRUE;
}

// The entries stay in the table, so a program that still holds such a handle can release it or end
// its painting after the window is gone.
void Table::ForgetWindow(HWND hwnd) {
  for (auto& [h, ps] : ps_)
    if (ps.window && ps.hwnd == hwnd) ps.hwnd = 0;
}

// ---- Memory devices and their presentation spaces -----------------------------------------

HDC Table::OpenDC() {
  HDC h = NewHandle();
  dc_[h] = 0;
  return h;
}

LONG Table::CloseDC(HDC hdc) {
  auto it = dc_.find(hdc);
  if (it == dc_.end()) return DEV_ERROR;
  // The PS outlives its device and just loses the link. A device without a PS stores 0, which
  // FindPS never finds.
  if (PresSpace* ps = FindPS(it->second)) ps->hdc = 0;
  dc_.erase(it);
  return DEV_OK;
}

// With a device, the PS is linked to it, and a device that already has one is refused. Without a
// device, GPIA_ASSOC fails, as there is nothing to associate with; otherwise the PS simply has
// none.
HPS Table::CreatePS(HDC hdc, ULONG options) {
  std::unordered_map<ULONG, HPS>::iterator dev = dc_.end();
  if (hdc) {
    dev = dc_.find(hdc);
    if (dev == dc_.end() || dev->second) return 0;  // one PS per device
  } else if (options & GPIA_ASSOC) {
    return 0;
  }
  HPS h = NewHandle();
  ps_[h].hdc = hdc;
  if (dev != dc_.end()) dev->second = h;
  return h;
}

BOOL Table::DestroyPS(HPS hps) {
  PresSpace* ps = FindPS(hps);
  if (!ps || ps->window) return FALSE;
  // Both links are cut before the entry goes: the bitmap can then be deleted or selected
  // elsewhere, and the device can take a new PS.
  if (Bitmap* b = FindBitmap(ps->bitmap)) b->selectedIn = 0;
  if (auto it = dc_.find(ps->hdc); it != dc_.end()) it->second = 0;
  ps_.erase(hps);
  return TRUE;
}

// ---- Bitmaps and pointers -----------------------------------------------------------------

HBITMAP Table::SetBitmap(HPS hps, HBITMAP hbm) {
  PresSpace* ps = FindPS(hps);
  if (!ps || ps->window) return HBM_ERROR;
  Bitmap* b = nullptr;
  if (hbm) {
    b = FindBitmap(hbm);
    // Selecting a bitmap again into the PS that already holds it is allowed.
    if (!b || (b->selectedIn && b->selectedIn != hps)) return HBM_ERROR;  // one PS at a time
  }
  HBITMAP old = ps->bitmap;
  // The old bitmap is released before the new one is marked. When both are the same bitmap, the
  // reverse order would leave it marked as unselected while the PS still holds it, and
  // DeleteBitmap would then accept it.
  if (Bitmap* ob = FindBitmap(old)) ob->selectedIn = 0;
  ps->bitmap = hbm;
  if (b) b->selectedIn = hps;
  return old;
}

BOOL Table::DeleteBitmap(HBITMAP hbm) {
  Bitmap* b = FindBitmap(hbm);
  if (!b || b->selectedIn) return FALSE;  // still selected into a PS
  bmp_.erase(hbm);
  return TRUE;
}

BOOL Table::DestroyPointer(HPOINTER hptr) {
  auto it = ptr_.find(hptr);
  // System pointers are shared through sysPointers_; erasing one would leave a dead handle there
  // for the next caller.
  if (it == ptr_.end() || it->second.system) return FALSE;
  ptr_.erase(it);
  return TRUE;
}

}  // namespace tw::gfx

namespace {

using tw::gfx::Objects;
using tw::gfx::PresSpace;
using tw::gfx::Table;

// Runs fn on the table with its lock held.
template <class Fn>
auto Locked(Fn fn) {
  Table& o = Objects();
  std::lock_guard g(o.lock);
  return fn(o);
}

// Sets one attribute of a PS; false for a bad handle.
template <class Set>
BOOL SetAttribute(HPS hps, Set set) {
  return Locked([&](Table& o) {
    PresSpace* ps = o.FindPS(hps);
    if (ps) set(*ps);
    return ps ? TRUE : FALSE;
  });
}

}  // namespace

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
  tw::gfx::StartToolkit();
  RECTL r{0, 0, 0, 0};
  // The update rectangle is taken and reported through prclPaint before the checks, so the caller
  // receives it even when the call then returns 0.
  tw::core::TakeUpdateRect(hwnd, &r);
  if (prclPaint) *prclPaint = r;
  if (!tw::core::IsGuiThread() || !WinIsWindow(0, hwnd)) return 0;
  return Locked([&](Table& o) { return o.BeginPaint(hwnd, hps, r); });
}

BOOL WinEndPaint(HPS hps) {
  return Locked([&](Table& o) { return o.EndPaint(hps); });
}

HPS WinGetPS(HWND hwnd) {
  if (!tw::core::IsGuiThread() || hwnd == HWND_DESKTOP || !WinIsWindow(0, hwnd)) return 0;
  tw::gfx::StartToolkit();
  return Locked([&](Table& o) { return o.GetPS(hwnd); });
}

BOOL WinReleasePS(HPS hps) {
  return Locked([&](Table& o) { return o.ReleasePS(hps); });
}

HDC DevOpenDC(HAB, LONG lType, PCSZ, LONG, PDEVOPENDATA, HDC) {
  if (lType != OD_MEMORY) return 0;
  return Locked([&](Table& o) { return o.OpenDC(); });
}

// Despite the return type, the value is CloseDC's status, DEV_OK or DEV_ERROR, not a handle.
HPS DevCloseDC(HDC hdc) {
  return Locked([&](Table& o) { return o.CloseDC(hdc); });
}

HPS GpiCreatePS(HAB, HDC hdc, PSIZEL, ULONG flOptions) {
  tw::gfx::StartToolkit();
  return Locked([&](Table& o) { return o.CreatePS(hdc, flOptions); });
}

BOOL GpiDestroyPS(HPS hps) {
  return Locked([&](Table& o) { return o.DestroyPS(hps); });
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
  if (!tw::gfx::ValidColor(lColor)) return FALSE;
  return SetAttribute(hps, [&](PresSpace& ps) { ps.color = lColor; });
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
  if (!tw::gfx::ValidColor(lColor)) return FALSE;
  return SetAttribute(hps, [&](PresSpace& ps) { ps.backColor = lColor; });
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode) {
  if (lMixMode != BM_DEFAULT && lMixMode != BM_OR && lMixMode != BM_OVERPAINT &&
      lMixMode != BM_LEAVEALONE)
    return FALSE;
  // BM_DEFAULT is stored as what it stands for, so code reading backMix never meets it.
  return SetAttribute(
      hps, [&](PresSpace& ps) { ps.backMix = lMixMode == BM_DEFAULT ? BM_LEAVEALONE : lMixMode; });
}

BOOL GpiMove(HPS hps, PPOINTL pptlPoint) {
  if (!pptlPoint) return FALSE;
  return SetAttribute(hps, [&](PresSpace& ps) { ps.pos = *pptlPoint; });
}

HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
  return Locked([&](Table& o) { return o.SetBitmap(hps, hbm); });
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
  return Locked([&](Table& o) { return o.DeleteBitmap(hbm); });
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData) {
  if (!pbmpData || pbmpData->cbFix < 16) return FALSE;
  return Locked([&](Table& o) {
    const tw::gfx::Bitmap* b = o.FindBitmap(hbm);
    if (!b) return FALSE;
    BITMAPINFOHEADER2 h{};
    h.cbFix = pbmpData->cbFix;
    h.cx = static_cast<ULONG>(b->cx);
    h.cy = static_cast<ULONG>(b->cy);
    h.cPlanes = 1;
    h.cBitCount = b->bitCount;
    // Copies no more than the caller's cbFix: with 16 the fields through cBitCount are filled,
    // with more the later fields come back as zero. cbFix itself keeps the caller's value, and
    // bytes beyond the full structure are left alone.
    std::memcpy(pbmpData, &h, std::min<size_t>(pbmpData->cbFix, sizeof h));
    return TRUE;
  });
}

BOOL WinDestroyPointer(HPOINTER hptr) {
  return Locked([&](Table& o) { return o.DestroyPointer(hptr); });
}
