// Presentation spaces and drawing: window painting, memory devices, bitmaps,
// text, lines and bit-block copies. Coordinates have their origin at the
// lower left, y upwards.
#pragma once

#include "platform/pmdef.h"

// ---- Colours (indexes of the default palette) ----------------------------------
#define CLR_ERROR (-255L)
#define CLR_FALSE (-5L)
#define CLR_TRUE (-4L)
#define CLR_DEFAULT (-3L)
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L

// Results of the drawing calls.
#define GPI_ERROR 0L
// Zero is the failure value. GPI_HITS is a success too, so compare a LONG result with GPI_ERROR
// rather than with GPI_OK.
#define GPI_OK 1L
#define GPI_HITS 2L
#define DEV_ERROR 0L
#define DEV_OK 1L

// ---- Window painting ------------------------------------------------------------------
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);

#define DBM_NORMAL 0x0000
#define DBM_INVERT 0x0001
#define DBM_HALFTONE 0x0002
#define DBM_STRETCH 0x0004
#define DBM_IMAGEATTRS 0x0008
BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst,
                   LONG clrFore, LONG clrBack, ULONG fl);

// DT_LEFT and DT_TOP are zero and cannot be tested with a mask: text is left-aligned when neither
// DT_CENTER nor DT_RIGHT is set. Flags below 0x0100 must stay out of a static control's style,
// where the same bits mean something else: DT_QUERYEXTENT has the value of SS_GROUPBOX.
#define DT_LEFT 0x0000
#define DT_QUERYEXTENT 0x0002
#define DT_UNDERSCORE 0x0010
#define DT_STRIKEOUT 0x0020
#define DT_TEXTATTRS 0x0040
#define DT_EXTERNALLEADING 0x0080
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_HALFTONE 0x1000
#define DT_MNEMONIC 0x2000
#define DT_WORDBREAK 0x4000
#define DT_ERASERECT 0x8000
// prcl is not const: with DT_QUERYEXTENT the call draws nothing and writes the text's bounds into
// it, so pass a copy if the original rectangle is still needed.
LONG WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                 ULONG flCmd);

// ---- Devices and presentation spaces -----------------------------------------------------
#define OD_QUEUED 2L
#define OD_DIRECT 5L
#define OD_INFO 6L
#define OD_METAFILE 7L
#define OD_MEMORY 8L
typedef PSZ* PDEVOPENDATA;
HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData, HDC hdcComp);
HPS DevCloseDC(HDC hdc);

// The option word for GpiCreatePS joins one PU_, one GPIT_ and one GPIA_ value, which use separate
// bits: PU_PELS | GPIT_MICRO | GPIA_ASSOC is 0x5008. The PU_ values of pmmenu.h are unrelated
// flags; PU_MOUSEBUTTON1DOWN is also 0x0008.
#define PU_ARBITRARY 0x0004L
#define PU_PELS 0x0008L
#define PU_LOMETRIC 0x000CL
#define GPIF_DEFAULT 0L
#define GPIT_NORMAL 0L
#define GPIT_MICRO 0x1000L
#define GPIA_NOASSOC 0L
#define GPIA_ASSOC 0x4000L
HPS GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);
BOOL GpiDestroyPS(HPS hps);

BOOL GpiSetColor(HPS hps, LONG lColor);
BOOL GpiSetBackColor(HPS hps, LONG lColor);
#define BM_DEFAULT 0L
#define BM_OR 1L
#define BM_OVERPAINT 2L
#define BM_LEAVEALONE 5L
BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
BOOL GpiMove(HPS hps, PPOINTL pptlPoint);
LONG GpiLine(HPS hps, PPOINTL pptlEndPoint);

#define CHS_OPAQUE 0x0001L
#define CHS_VECTOR 0x0002L
#define CHS_LEAVEPOS 0x0008L
#define CHS_CLIP 0x0010L
LONG GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL prclRect, ULONG flOptions, LONG lCount,
                        PCCH pchString, PLONG alAdx);

// Indexes into the array that GpiQueryTextBox fills. The corners do not go round the outline, so
// do not draw them in this order as a box. The width is x at TXTBOX_TOPRIGHT minus x at
// TXTBOX_TOPLEFT. For all five points pass TXTBOX_COUNT and an array of that length.
#define TXTBOX_TOPLEFT 0L
#define TXTBOX_BOTTOMLEFT 1L
#define TXTBOX_TOPRIGHT 2L
#define TXTBOX_BOTTOMRIGHT 3L
#define TXTBOX_CONCAT 4L
#define TXTBOX_COUNT 5L
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints);

// The colour of one pixel as an RGB value (0xRRGGBB), or CLR_ERROR outside
// the drawing surface.
LONG GpiQueryPel(HPS hps, PPOINTL pptlPoint);

// ---- Bitmaps -----------------------------------------------------------------------------
typedef struct _BITMAPINFOHEADER2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;
  ULONG cbImage;
  ULONG cxResolution;
  ULONG cyResolution;
  ULONG cclrUsed;
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
} BITMAPINFOHEADER2, *PBITMAPINFOHEADER2;

typedef struct _RGB2 {
  BYTE bBlue;
  BYTE bGreen;
  BYTE bRed;
  BYTE fcOptions;
} RGB2;

typedef struct _BITMAPINFO2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  // The colour table continues past the declared single entry, in memory the caller allocates: 256
  // colours take 16 + 256 * 4 = 1040 bytes, while sizeof(BITMAPINFO2) gives 20.
  RGB2 argbColor[1];
} BITMAPINFO2, *PBITMAPINFO2;

#define BCA_UNCOMP 0L
#define CBM_INIT 0x0004L
#define HBM_ERROR ((HBITMAP)-1)

HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                        PBITMAPINFO2 pbmiInfoTable);
// Returns the bitmap selected before, which is 0 when there was none; failure is therefore
// HBM_ERROR, not 0. Deselect a bitmap by setting NULLHANDLE before deleting it.
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);
BOOL GpiDeleteBitmap(HBITMAP hbm);
// Loads bitmap idBitmap of the program's resources (hmod 0); cx, cy 0 keep its
// natural size.
HBITMAP GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG idBitmap, LONG lWidth, LONG lHeight);
BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData);

// The codes are truth tables with the source as 0xCC and the target as 0xAA: 0xCC | 0xAA is 0xEE
// (ROP_SRCPAINT), and 0xCC & 0xAA is 0x88 (ROP_SRCAND).
#define ROP_SRCCOPY 0x00CCL
#define ROP_SRCPAINT 0x00EEL
#define ROP_SRCAND 0x0088L
#define ROP_ZERO 0x0000L
#define ROP_ONE 0x00FFL
#define BBO_OR 0L
#define BBO_AND 1L
#define BBO_IGNORE 2L
// Three points copy at the same size: the target's lower left and upper right corners, then the
// source's lower left. A fourth, the source's upper right, lets the two sizes differ, and the BBO_
// option then says how lines are combined when shrinking.
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop,
               ULONG flOptions);

// ---- Pointers and icons -----------------------------------------------------------------
HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL WinDestroyPointer(HPOINTER hptr);
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_FILE 19
#define SPTR_FOLDER 20
#define SPTR_APPICON 22
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fLoad);
