// The notebook control (WC_NOTEBOOK): pages with major tabs, each showing a
// window (usually a dialog loaded as its page) in the page area. Turning a
// page tells the owner with WM_CONTROL BKN_PAGESELECTED.
#pragma once

#include "platform/pmdef.h"

// ---- Notebook styles ------------------------------------------------------------
#define BKS_BACKPAGESBR 0x0000UL
#define BKS_BACKPAGESBL 0x0001UL
#define BKS_BACKPAGESTR 0x0004UL
#define BKS_BACKPAGESTL 0x0008UL
#define BKS_MAJORTABRIGHT 0x0000UL
#define BKS_MAJORTABLEFT 0x0010UL
#define BKS_MAJORTABTOP 0x0040UL
#define BKS_MAJORTABBOTTOM 0x0080UL
#define BKS_SQUARETABS 0x0000UL
#define BKS_ROUNDEDTABS 0x0100UL
#define BKS_POLYGONTABS 0x0200UL
#define BKS_SOLIDBIND 0x0000UL
#define BKS_SPIRALBIND 0x0400UL
#define BKS_TABBEDDIALOG 0x0800UL
#define BKS_STATUSTEXTLEFT 0x0000UL
#define BKS_STATUSTEXTRIGHT 0x1000UL
#define BKS_STATUSTEXTCENTER 0x2000UL
#define BKS_TABTEXTLEFT 0x0000UL
#define BKS_TABTEXTRIGHT 0x4000UL
#define BKS_TABTEXTCENTER 0x8000UL

// ---- Page styles (BKM_INSERTPAGE) ----------------------------------------------------
#define BKA_STATUSTEXTON 0x0001
#define BKA_MAJOR 0x0040
#define BKA_MINOR 0x0080
#define BKA_AUTOPAGESIZE 0x0100

// ---- Where a page goes or which page is meant ----------------------------------------
#define BKA_LAST 0x0002
#define BKA_FIRST 0x0004
#define BKA_NEXT 0x0008
#define BKA_PREV 0x0010
#define BKA_TOP 0x0020

// ---- BKM_SETNOTEBOOKCOLORS regions (mp2); mp1 is an RGB value 0x00RRGGBB --------------
#define BKA_BACKGROUNDPAGECOLOR 2
#define BKA_BACKGROUNDMAJORCOLOR 3
#define BKA_FOREGROUNDMAJORCOLOR 4

// ---- BKM_SETDIMENSIONS parts (mp2); mp1 is MPFROM2SHORT(cx, cy) in pixels ----------------
#define BKA_MAJORTAB 1
#define BKA_MINORTAB 2
#define BKA_PAGEBUTTON 3

// ---- Messages -------------------------------------------------------------------------------
// mp1 the reference page id (0: none), mp2 MPFROM2SHORT(BKA_* page style,
// BKA_LAST/BKA_FIRST/BKA_NEXT/BKA_PREV); returns the new page's id, 0 on error.
#define BKM_INSERTPAGE 0x0353
#define BKM_DELETEPAGE 0x0354           // mp1 page id; returns TRUE
#define BKM_TURNTOPAGE 0x0355           // mp1 page id; returns TRUE
#define BKM_QUERYPAGEID 0x0356          // mp1 reference id, mp2 MPFROM2SHORT(BKA_*, 0)
#define BKM_QUERYPAGECOUNT 0x0357       // returns the number of pages
#define BKM_SETTABTEXT 0x0358           // mp1 page id, mp2 text
#define BKM_QUERYTABTEXT 0x0359         // mp1 page id, mp2 BOOKTEXT*; returns the length
#define BKM_SETSTATUSLINETEXT 0x035A    // mp1 page id, mp2 text
#define BKM_SETPAGEWINDOWHWND 0x035B    // mp1 page id, mp2 the page's window
#define BKM_QUERYPAGEWINDOWHWND 0x035C  // mp1 page id; returns the window or 0
#define BKM_SETNOTEBOOKCOLORS 0x035D
#define BKM_SETDIMENSIONS 0x035E
#define BKM_QUERYPAGERECT 0x035F  // mp1 RECTL*: the page area in the notebook's coordinates

typedef struct _BOOKTEXT {
  PSZ pString;
  ULONG textLen;  // size of pString's buffer
} BOOKTEXT, *PBOOKTEXT;

// ---- Notifications (WM_CONTROL to the owner) -------------------------------------------------
#define BKN_PAGESELECTED 130  // mp2 PAGESELECTNOTIFY*

typedef struct _PAGESELECTNOTIFY {
  HWND hwndBook;
  ULONG ulPageIdCur;
  ULONG ulPageIdNew;
} PAGESELECTNOTIFY, *PPAGESELECTNOTIFY;
