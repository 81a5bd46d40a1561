// The info zone: song strip, player text, play-state label, queue position
// and elapsed time of the control window, drawn as an LCD panel.
#include "display/infozone.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "resources/ids.h"
#include "resources/strings.h"
#include "settings/settings.h"

namespace {

const char szCredit[] = "Drop songs here";  // player field while idle

// ---- Layout (info zone pixels, origin lower left) ----------------------------
POINTL pntBdrBL = {0, 0}, pntBdrBR = {312, 0}, pntBdrTR = {312, 61}, pntBdrTL = {0, 61};
RECTL posPlayer = {3, 3, 160, 25};
POINTL pntStatus = {162, 18};
POINTL pntQueCur10 = {162, 3}, pntQueCur01 = {172, 3};
POINTL pntQueSlash = {182, 3};
POINTL pntQueTot10 = {192, 3}, pntQueTot01 = {202, 3};
POINTL pntTimeMin10 = {216, 3}, pntTimeMin01 = {237, 3};
POINTL pntTimeColon = {258, 3};
POINTL pntTimeSec10 = {268, 3}, pntTimeSec01 = {289, 3};
SIZEL SongName_PS_Size = {550, 24};
RECTL posSongPS = {0, 0, 550, 24};
POINTL pntSongText = {0, 7};  // baseline of the song text in the strip

const LONG cxScrollMin = 310;           // narrower texts stand still
const LONG cxTurnForward = 300;         // forward run ends at offset W - 300
const LONG xTurnBack = -8;              // backward run ends 8 pixels left of the start
const long lMaxSeconds = 99 * 60 + 59;  // two cells per field

// ---- State ----------------------------------------------------------------------
LONG seconds = -3;  // -3 not counting, -2/-1 lead-in, else elapsed seconds
UCHAR oldSecond = 0;
bool fTimeStale = true;   // the time cells need drawing on the next tick
bool fTimeUntold = true;  // the time changed since a tick last described it
SHORT sStatus = 0;        // 0 blank, 1 PLAYING, 2 STOPPED
LONG lQueCur = 0;
LONG lQueTot = 0;
// What each queue slot shows now (-1 blanks, else 0-99); kNotDrawn after a
// paint cleared it. A value that shows the same is not drawn again.
const LONG kNotDrawn = -2;
LONG lShownCur = kNotDrawn, lShownTot = kNotDrawn;
PSZ pszFileName = nullptr;
PSZ pszPlayer = nullptr;
// What the last song change drew of the status, the time and the player
// text; fSongCellsKnown while nothing else drew there since. A song change
// that leaves them as they stand draws only the name.
bool fSongCellsKnown = false;
SHORT sStatusDrawn = 0;
LONG lSecondsDrawn = 0;
std::string strPlayerDrawn;
POINTL pntFileName[TXTBOX_COUNT] = {};
SHORT sDirection = 1;
// Target lower left, target upper right, source lower left (x = scroll offset).
POINTL pntBBSongName[4] = {{3, 35}, {310, 58}, {0, 0}, {550, 24}};
// The scroll offset at which the strip bitmap starts: 0, except for a text
// wider than the strip, whose part in view is drawn anew when the window
// reaches the strip's end (or, going back, its start).
LONG xStripText = 0;

// ---- Drawing resources ------------------------------------------------------------
HDC hdc = NULLHANDLE;
HPS hpsSongName = NULLHANDLE;
HBITMAP bmpMemory = NULLHANDLE;
HBITMAP hbmpNumber[11] = {};   // 0-9 digits, 10 blank
HBITMAP hbmpSNumber[11] = {};  // 0 blank, 1-9 digits, 10 unused
HBITMAP hbmpSNumB0 = NULLHANDLE;
HBITMAP hbmpColon = NULLHANDLE, hbmpDColon = NULLHANDLE;
HBITMAP hbmpQueSlash = NULLHANDLE;
HBITMAP hbmpPlaying = NULLHANDLE, hbmpStopped = NULLHANDLE, hbmpBlank = NULLHANDLE;

PCSZ Text(PCSZ psz) {
  return psz ? psz : "";
}

// Replaces an owned heap string with a copy of pszNew. When the copy cannot
// be allocated the old text stays (pszNew may point into the old one).
void SetText(PSZ* ppsz, PCSZ pszNew) {
  size_t cb = strlen(pszNew) + 1;
  PSZ psz = static_cast<PSZ>(malloc(cb));
  if (!psz) return;
  memcpy(psz, pszNew, cb);
  free(*ppsz);
  *ppsz = psz;
}

void DrawGlyph(HPS hps, HBITMAP hbm, POINTL* pnt) {
  if (hbm) WinDrawBitmap(hps, hbm, nullptr, pnt, 0, 0, DBM_NORMAL);
}

void DrawStatus(HPS hps) {
  HBITMAP hbm = sStatus == 1 ? hbmpPlaying : sStatus == 2 ? hbmpStopped : hbmpBlank;
  DrawGlyph(hps, hbm, &pntStatus);
}

void DrawColon(HPS hps, bool fLit) {
  DrawGlyph(hps, fLit ? hbmpColon : hbmpDColon, &pntTimeColon);
}

void DrawPlayer(HPS hps) {
  PCSZ psz = Text(pszPlayer);
  WinDrawText(hps, static_cast<LONG>(strlen(psz)), psz, &posPlayer, CLR_RED, CLR_BLACK,
              DT_LEFT | DT_TOP | DT_ERASERECT);
}

LONG TextWidth() {
  return pntFileName[TXTBOX_BOTTOMRIGHT].x - pntFileName[TXTBOX_BOTTOMLEFT].x;
}

// Draws the song text into the strip bitmap from text offset xStart on.
void RenderStrip(LONG xStart) {
  PCSZ psz = Text(pszFileName);
  POINTL pnt = {pntSongText.x - xStart, pntSongText.y};
  xStripText = xStart;
  GpiCharStringPosAt(hpsSongName, &pnt, &posSongPS, CHS_OPAQUE, static_cast<LONG>(strlen(psz)), psz,
                     nullptr);
}

// A text wider than the strip keeps the part in view inside it: the whole
// name scrolls by, where the window would run into black past the strip.
void FollowText(LONG x, LONG cx) {
  LONG cxStrip = SongName_PS_Size.cx, cxText = TextWidth();
  if (cxText <= cxStrip && xStripText == 0) return;
  if (x + cx > xStripText + cxStrip && xStripText + cxStrip < cxText)
    RenderStrip(x);  // forward: the window now stands at the strip's start
  else if (x < xStripText && xStripText > 0)
    RenderStrip(x + cx - cxStrip > 0 ? x + cx - cxStrip : 0);  // back: at its end
}

// Copies the strip at the current offset into the window. Where the copied
// part would lie outside the strip bitmap (before the text's start, or past
// the end of the text) the window shows black.
void BlitStrip(HPS hps) {
  LONG cx = pntBBSongName[1].x - pntBBSongName[0].x;
  FollowText(pntBBSongName[2].x, cx);
  LONG x = pntBBSongName[2].x - xStripText;  // in the strip bitmap
  LONG xLo = x < 0 ? 0 : x;
  LONG xHi = x + cx > SongName_PS_Size.cx ? SongName_PS_Size.cx : x + cx;
  LONG xLeft = pntBBSongName[0].x, yBottom = pntBBSongName[0].y, yTop = pntBBSongName[1].y;
  if (xLo == x && xHi == x + cx) {  // the usual case: one copy
    POINTL aptl[3] = {pntBBSongName[0], pntBBSongName[1], {x, 0}};
    GpiBitBlt(hps, hpsSongName, 3, aptl, ROP_SRCCOPY, BBO_IGNORE);
    return;
  }
  if (xHi <= xLo) {
    RECTL rcl = {xLeft, yBottom, xLeft + cx, yTop};
    WinFillRect(hps, &rcl, CLR_BLACK);
    return;
  }
  if (xLo > x) {
    RECTL rcl = {xLeft, yBottom, xLeft + (xLo - x), yTop};
    WinFillRect(hps, &rcl, CLR_BLACK);
  }
  if (xHi < x + cx) {
    RECTL rcl = {xLeft + (xHi - x), yBottom, xLeft + cx, yTop};
    WinFillRect(hps, &rcl, CLR_BLACK);
  }
  POINTL aptl[3] = {{xLeft + (xLo - x), yBottom}, {xLeft + (xHi - x), yTop}, {xLo, 0}};
  GpiBitBlt(hps, hpsSongName, 3, aptl, ROP_SRCCOPY, BBO_IGNORE);
}

// Scrolling runs only for texts too wide for the window, and only when the
// option is on.
void DecideScrolling() {
  sDirection = 0;
  if (TextWidth() >= cxScrollMin && GenOptions.fScrollingText == 1) sDirection = 1;
}

void ScrollStep(HPS hps) {
  LONG& x = pntBBSongName[2].x;
  if (x == TextWidth() - cxTurnForward)
    sDirection = -1;
  else if (x == xTurnBack)
    sDirection = 1;
  x += sDirection;
  BlitStrip(hps);
}

// What a queue slot shows for v: blanks (-1) below 0, 99 above.
LONG QueShown(LONG v) {
  return v < 0 ? -1 : v > 99 ? 99 : v;
}

// Two cells of a queue number. Values outside 0-99 show blanks (below 0) or
// 99 (above), never a cell of another slot.
void DrawQueNumber(HPS hps, LONG v, bool fTotal) {
  v = QueShown(v);
  if (v < 0) {
    DrawGlyph(hps, hbmpSNumber[0], fTotal ? &pntQueTot10 : &pntQueCur10);
    DrawGlyph(hps, hbmpSNumber[0], fTotal ? &pntQueTot01 : &pntQueCur01);
    return;
  }
  HBITMAP hbmUnits = (v >= 10 && v % 10 == 0) ? hbmpSNumB0 : hbmpSNumber[v % 10];
  HBITMAP hbmTens = hbmpSNumber[v / 10];
  if (!fTotal) {
    DrawGlyph(hps, hbmUnits, &pntQueCur01);
    DrawGlyph(hps, hbmTens, &pntQueCur10);
  } else if (v >= 10) {
    DrawGlyph(hps, hbmUnits, &pntQueTot01);
    DrawGlyph(hps, hbmTens, &pntQueTot10);
  } else {  // one digit stands directly right of the slash
    DrawGlyph(hps, hbmpSNumber[0], &pntQueTot01);
    DrawGlyph(hps, hbmpSNumber[v], &pntQueTot10);
  }
}

// The description last given, so that an unchanged one is not given again;
// a new window (the control window opened again) starts without one.
std::string strDescribed;

// The display's texts for screen readers, kept up to date with what it
// shows; the elapsed time also goes to the desktop's media controls.
void Describe(HWND hwnd) {
  static LONG lLastSeconds = -4;
  if (seconds != lLastSeconds) {
    lLastSeconds = seconds;
    WinMediaSetPosition(seconds);
  }
  std::string str = Text(pszFileName);
  if (Text(pszPlayer)[0]) {
    str += ", ";
    str += Text(pszPlayer);
  }
  if (sStatus) str += sStatus == 1 ? ", PLAYING" : ", STOPPED";
  CHAR sz[64];
  snprintf(sz, sizeof sz, ", song %ld of %ld", static_cast<long>(lQueCur),
           static_cast<long>(lQueTot));
  str += sz;
  if (seconds >= 0) {
    long lShown = seconds > lMaxSeconds ? lMaxSeconds : seconds;
    snprintf(sz, sizeof sz, ", %ld:%02ld", lShown / 60, lShown % 60);
    str += sz;
  }
  if (str == strDescribed) return;
  strDescribed = str;
  WinSetAccessibleDesc(hwnd, str.c_str());
}

void LoadGlyphs(HPS hps) {
  auto load = [hps](ULONG id) { return GpiLoadBitmap(hps, NULLHANDLE, id, 0, 0); };
  hbmpColon = load(BMP_COLON);
  hbmpDColon = load(BMP_DCOLON);
  hbmpQueSlash = load(BMP_QUESLASH);
  hbmpNumber[0] = load(BMP_NUM_0);
  hbmpNumber[10] = load(BMP_NUM_BLANK);
  hbmpSNumber[0] = load(BMP_SNUM_BLANK);
  for (ULONG d = 1; d <= 9; ++d) {  // the digit ids count down from 1 to 9
    hbmpNumber[d] = load(BMP_NUM_1 - (d - 1));
    hbmpSNumber[d] = load(BMP_SNUM_1 - (d - 1));
  }
  hbmpSNumB0 = load(BMP_SNUM_0);
  hbmpPlaying = load(BMP_PLAYING);
  hbmpStopped = load(BMP_STOPPED);
  hbmpBlank = load(BMP_STATUS_BLANK);
}

void Create(HWND hwnd) {
  strDescribed.clear();
  fSongCellsKnown = false;
  lShownCur = lShownTot = kNotDrawn;
  HPS hps = WinGetPS(hwnd);
  LoadGlyphs(hps);
  WinReleasePS(hps);

  HAB hab = WinQueryAnchorBlock(hwnd);
  WinStartTimer(hab, hwnd, 0, 40);

  hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  hpsSongName = GpiCreatePS(hab, hdc, &SongName_PS_Size, PU_PELS | GPIA_ASSOC);
  BITMAPINFOHEADER2 bmih = {};
  bmih.cbFix = sizeof bmih;
  bmih.cx = static_cast<ULONG>(SongName_PS_Size.cx);
  bmih.cy = static_cast<ULONG>(SongName_PS_Size.cy);
  bmih.cPlanes = 1;
  bmih.cBitCount = 24;
  bmih.ulCompression = BCA_UNCOMP;
  bmpMemory = GpiCreateBitmap(hpsSongName, &bmih, 0, nullptr, nullptr);
  GpiSetBitmap(hpsSongName, bmpMemory);
  GpiSetBackMix(hpsSongName, BM_OVERPAINT);
  GpiSetColor(hpsSongName, CLR_RED);
  GpiSetBackColor(hpsSongName, CLR_BLACK);

  WinSendMsg(hwnd, IZM_SETSONG, MPVOID, MPVOID);
}

void Paint(HWND hwnd) {
  RECTL rcl;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
  WinFillRect(hps, &rcl, CLR_BLACK);
  // Sunken frame: light below and right, dark above and left.
  GpiSetColor(hps, CLR_WHITE);
  GpiMove(hps, &pntBdrBL);
  GpiLine(hps, &pntBdrBR);
  GpiLine(hps, &pntBdrTR);
  GpiSetColor(hps, CLR_DARKGRAY);
  GpiMove(hps, &pntBdrTR);
  GpiLine(hps, &pntBdrTL);
  GpiLine(hps, &pntBdrBL);

  DrawStatus(hps);
  DrawGlyph(hps, hbmpQueSlash, &pntQueSlash);
  BlitStrip(hps);
  DrawPlayer(hps);
  DrawTime(hps, seconds, hbmpNumber);
  DrawColon(hps, seconds % 2 == 0);
  WinEndPaint(hps);

  lShownCur = lShownTot = kNotDrawn;
  fSongCellsKnown = false;
  WinSendMsg(hwnd, IZM_SETQUECUR, MPFROMLONG(lQueCur), MPVOID);
  WinSendMsg(hwnd, IZM_SETQUETOT, MPFROMLONG(lQueTot), MPVOID);
}

// The time changes once a second; between changes a tick only scrolls.
void Tick(HWND hwnd) {
  DATETIME dt;
  DosGetDateTime(&dt);
  if (dt.seconds != oldSecond && seconds != -3) {
    ++seconds;
    oldSecond = dt.seconds;
    fTimeStale = true;
    fTimeUntold = true;
  }
  bool fDrawTime = fTimeStale && seconds >= 0;
  if (!fDrawTime && sDirection == 0) return;  // nothing to draw on this tick
  HPS hps = WinGetPS(hwnd);
  if (fDrawTime) {
    DrawColon(hps, seconds % 2 == 0);
    DrawTime(hps, seconds, hbmpNumber);
    fTimeStale = false;
    fSongCellsKnown = false;
  }
  if (sDirection != 0) ScrollStep(hps);
  WinReleasePS(hps);
  // A scroll step changes nothing the description tells; every other change
  // is described where it is made.
  if (fTimeUntold) {
    fTimeUntold = false;
    Describe(hwnd);
  }
}

void SetSong(HWND hwnd, PCSZ pszSong, PCSZ pszNewPlayer) {
  if (!pszSong) {
    seconds = -3;
    SetText(&pszFileName, szVersion);
    SetText(&pszPlayer, szCredit);
    sStatus = 0;
  } else {
    SetText(&pszFileName, pszSong);
    if (pszNewPlayer) {
      seconds = -2;
      SetText(&pszPlayer, pszNewPlayer);
      sStatus = 1;
    } else {
      SetText(&pszPlayer, "");
    }
  }

  HPS hps = WinGetPS(hwnd);
  // Negative times all show blanks.
  bool fSameTime = seconds == lSecondsDrawn || (seconds < 0 && lSecondsDrawn < 0);
  if (!fSongCellsKnown || sStatus != sStatusDrawn) DrawStatus(hps);
  if (!fSongCellsKnown || !fSameTime) {
    DrawColon(hps, false);
    DrawTime(hps, seconds, hbmpNumber);
  }
  fTimeStale = true;  // the colon lights again on the next tick

  // The text is drawn once into the strip; scrolling only copies from it.
  PCSZ psz = Text(pszFileName);
  LONG cch = static_cast<LONG>(strlen(psz));
  pntBBSongName[2].x = 0;
  RenderStrip(0);
  GpiQueryTextBox(hps, cch, psz, TXTBOX_COUNT, pntFileName);
  BlitStrip(hps);
  if (!fSongCellsKnown || strPlayerDrawn != Text(pszPlayer)) DrawPlayer(hps);
  fSongCellsKnown = true;
  sStatusDrawn = sStatus;
  lSecondsDrawn = seconds;
  strPlayerDrawn = Text(pszPlayer);

  DecideScrolling();
  WinReleasePS(hps);
  Describe(hwnd);
}

void SetQueue(HWND hwnd, MPARAM mp1, bool fTotal) {
  LONG v = static_cast<LONG>(LONGFROMMP(mp1));
  (fTotal ? lQueTot : lQueCur) = v;
  LONG& lShown = fTotal ? lShownTot : lShownCur;
  if (QueShown(v) != lShown) {
    lShown = QueShown(v);
    HPS hps = WinGetPS(hwnd);
    DrawQueNumber(hps, v, fTotal);
    WinReleasePS(hps);
  }
  Describe(hwnd);  // it tells the count as it is, also past 99
}

void SetScroll(HWND hwnd, MPARAM mp1) {
  HPS hps = WinGetPS(hwnd);
  if (!mp1) {
    sDirection = 0;
    pntBBSongName[2].x = 0;
    BlitStrip(hps);
  } else {
    DecideScrolling();  // goes on from the offset where it stands
  }
  WinReleasePS(hps);
}

}  // namespace

void DrawTime(HPS hps, long seconds, HBITMAP* hbmpNumber) {
  if (seconds < 0) {
    DrawGlyph(hps, hbmpNumber[10], &pntTimeMin01);
    DrawGlyph(hps, hbmpNumber[10], &pntTimeMin10);
    DrawGlyph(hps, hbmpNumber[10], &pntTimeSec01);
    DrawGlyph(hps, hbmpNumber[10], &pntTimeSec10);
    return;
  }
  // From 100 minutes on the display stays at 99:59.
  if (seconds > lMaxSeconds) seconds = lMaxSeconds;
  long Min = seconds / 60, Sec = seconds % 60;
  DrawGlyph(hps, Min / 10 == 0 ? hbmpNumber[10] : hbmpNumber[Min / 10], &pntTimeMin10);
  DrawGlyph(hps, hbmpNumber[Min % 10], &pntTimeMin01);
  DrawGlyph(hps, hbmpNumber[Sec / 10], &pntTimeSec10);
  DrawGlyph(hps, hbmpNumber[Sec % 10], &pntTimeSec01);
}

MRESULT EXPENTRY fnInfoZone(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: Create(hwnd); break;

    case WM_DESTROY:
      free(pszPlayer);
      pszPlayer = nullptr;
      free(pszFileName);
      pszFileName = nullptr;
      GpiDestroyPS(hpsSongName);
      hpsSongName = NULLHANDLE;
      break;

    case WM_PAINT: Paint(hwnd); return MRVOID;

    case WM_TIMER: Tick(hwnd); break;

    case DM_DRAGOVER: return MRFROM2SHORT(DOR_DROP, DO_UNKNOWN);

    // The control window moves itself, takes the files and shows its menu.
    case DM_DROP:
    case WM_BUTTON1MOTIONSTART:
    case WM_BUTTON2MOTIONSTART:
    case WM_CONTEXTMENU: WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), msg, mp1, mp2); break;

    case IZM_SETSONG:
      SetSong(hwnd, static_cast<PCSZ>(PVOIDFROMMP(mp1)), static_cast<PCSZ>(PVOIDFROMMP(mp2)));
      break;

    case IZM_SETQUECUR: SetQueue(hwnd, mp1, false); break;

    case IZM_SETQUETOT: SetQueue(hwnd, mp1, true); break;

    case IZM_STOPPED:
      seconds = -3;
      sStatus = 2;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      Describe(hwnd);
      break;

    case IZM_SETSCROLL: SetScroll(hwnd, mp1); return MRVOID;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
