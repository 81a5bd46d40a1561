// The setup notebook, dialog DLG_NOTEBOOK "Tunewell Setup": a notebook with
// one page per row of BookData1 and an OK button that writes the profile.
#pragma once

#include "platform/os2.h"

// One page of the notebook. FrameHwnd and PageId are filled when the
// notebook is built; a row whose procedure is null gets its dialog's
// template with the default dialog procedure, and a dialog that does not
// exist leaves an empty page.
typedef struct stBOOK_FORMAT {
  PFNWP Func;       // the page dialog's procedure
  HWND FrameHwnd;   // the loaded page dialog
  LONG PageId;      // the notebook's id of the page
  USHORT DialogId;  // resource id of the page dialog
  USHORT FirstCtl;  // not read
  USHORT PageType;  // page style bits (BKA_MAJOR)
  PCSZ TabString;   // text of the page's tab
  PCSZ DilString;   // text of the page's status line
} BOOK_FORMAT;

#define BOOK_ROWS 30  // rows of BookData1; the first BOOK_PAGES are used
#define BOOK_PAGES 3

extern BOOK_FORMAT BookData1[BOOK_ROWS];

// The notebook dialog's procedure: WinDlgBox(HWND_DESKTOP, control window,
// fnNoteBook, 0, DLG_NOTEBOOK, 0).
MRESULT EXPENTRY fnNoteBook(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
