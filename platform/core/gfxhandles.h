// The graphics handles both graphics parts share: presentation spaces,
// memory devices, bitmaps and pointers, with their lifetime and selection
// rules. The calls that only keep books (WinEndPaint, WinReleasePS, DevOpenDC,
// GpiSetBitmap, GpiSetColor, WinDestroyPointer, ...) are defined here once; a
// graphics part adds what it keeps per bitmap and per pointer (its pixels)
// and does the drawing.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/pmgpi.h"
#include "platform/pmwin.h"

namespace tw::gfx {

// What a graphics part keeps per bitmap and per pointer. Each part defines
// them (only one part is linked into a program); the table owns them.
struct BitmapPixels;
struct PointerPixels;
template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;
template <class T, class... Args>
Owned<T> MakeOwned(Args&&... args) {
  return Owned<T>(new T{std::forward<Args>(args)...}, [](T* p) { delete p; });
}
template <class T>
Owned<T> NoneOwned() {
  return Owned<T>(nullptr, [](T*) {});
}

struct PresSpace {
  bool window = false;  // a window's PS (WinGetPS, WinBeginPaint)
  bool paint = false;   // made by WinBeginPaint, ended by WinEndPaint
  HWND hwnd = 0;        // window PS: its window (0 once the window is gone)
  HDC hdc = 0;          // memory PS: its device
  HBITMAP bitmap = 0;   // memory PS: the selected bitmap
  LONG color = CLR_DEFAULT;
  LONG backColor = CLR_DEFAULT;
  LONG backMix = BM_LEAVEALONE;
  POINTL pos{0, 0};
  bool hasClip = false;
  RECTL clip{0, 0, 0, 0};  // WinBeginPaint's rectangle
};

struct Bitmap {
  LONG cx = 0, cy = 0;
  USHORT bitCount = 24;
  HPS selectedIn = 0;
  Owned<BitmapPixels> pixels = NoneOwned<BitmapPixels>();
};

struct Pointer {
  bool system = false;  // from WinQuerySysPointer: never destroyed
  Owned<PointerPixels> pixels = NoneOwned<PointerPixels>();
};

// Every graphics object of the process, one handle space for all kinds.
// Never destroyed: other threads may still draw while the process exits.
class Table {
 public:
  // Guards the table and whatever the parts keep in it.
  std::mutex lock;

  // The lookups and rules below expect the caller to hold the lock.
  PresSpace* FindPS(HPS hps);
  Bitmap* FindBitmap(HBITMAP hbm);
  Pointer* FindPointer(HPOINTER hptr);
  // False for a bad handle or a window PS used off the GUI thread (a window
  // PS whose window is gone may be used anywhere: it draws nothing).
  bool Usable(HPS hps);

  // A new bitmap; 0 when hps is given and not a PS.
  HBITMAP AddBitmap(HPS hps, LONG cx, LONG cy, USHORT bitCount, Owned<BitmapPixels> pixels);
  HPOINTER AddPointer(Owned<PointerPixels> pixels);

  // Rules of the public calls (the lock taken by the caller).
  HPS BeginPaint(HWND hwnd, HPS hps, const RECTL& update);
  BOOL EndPaint(HPS hps);
  HPS GetPS(HWND hwnd);
  BOOL ReleasePS(HPS hps);
  HDC OpenDC();
  LONG CloseDC(HDC hdc);
  HPS CreatePS(HDC hdc, ULONG options);
  BOOL DestroyPS(HPS hps);
  HBITMAP SetBitmap(HPS hps, HBITMAP hbm);
  BOOL DeleteBitmap(HBITMAP hbm);
  BOOL DestroyPointer(HPOINTER hptr);
  // The window is gone: its presentation spaces draw nowhere from now on.
  void ForgetWindow(HWND hwnd);

  // The pointer for a system pointer id, made once (0 for an id the layer
  // has no picture for). make runs without the lock held.
  template <class Make>
  HPOINTER SystemPointer(LONG iptr, Make make);

 private:
  ULONG NewHandle();
  HPOINTER FindSystemPointer(LONG iptr);
  HPOINTER KeepSystemPointer(LONG iptr, Owned<PointerPixels> pixels);

  ULONG next_ = 0x100;
  std::unordered_map<ULONG, PresSpace> ps_;
  std::unordered_map<ULONG, HPS> dc_;  // device → its PS (0: none yet)
  std::unordered_map<ULONG, Bitmap> bmp_;
  std::unordered_map<ULONG, Pointer> ptr_;
  std::unordered_map<LONG, HPOINTER> sysPointers_;
};

Table& Objects();

// A part that needs a toolkit set up before it can paint registers how to
// start it; it runs before a presentation space is made.
void SetToolkitStarter(void (*start)());

bool ValidColor(LONG color);
bool IsSystemPointerId(LONG iptr);
// A new bitmap's header, as GpiCreateBitmap takes it.
bool ValidBitmapHeader(const BITMAPINFOHEADER2* header);
// The XPM of a bitmap resource (a pointer's picture serves too) and of a
// pointer resource (a bitmap serves too); null when there is none.
const char* const* BitmapXpm(ULONG id);
const char* const* PointerXpm(ULONG id);

template <class Make>
HPOINTER Table::SystemPointer(LONG iptr, Make make) {
  if (!IsSystemPointerId(iptr)) return 0;
  {
    std::lock_guard g(lock);
    if (HPOINTER h = FindSystemPointer(iptr)) return h;
  }
  Owned<PointerPixels> pixels = make();
  std::lock_guard g(lock);
  return KeepSystemPointer(iptr, std::move(pixels));
}

}  // namespace tw::gfx
