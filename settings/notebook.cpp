// The setup notebook (dialog DLG_NOTEBOOK): builds its three pages from
// BookData1 and writes the profile on OK. Escape and Close leave it without
// writing (the default dialog handling).
#include "settings/notebook.h"

#include "resources/ids.h"
#include "settings/gensetup.h"
#include "settings/profile.h"
#include "settings/setup.h"

#define PAGE_COLOR 0xCCCCCC  // light grey
#define TAB_CX 110
#define TAB_CY 30
#define PAGEBUTTON_CX 20
#define PAGEBUTTON_CY 20

// The Players page's procedure also drives the About page, which has
// nothing to do.
BOOK_FORMAT BookData1[BOOK_ROWS] = {
    {fnGenSetup, NULLHANDLE, 0, DLG_GENERAL, 0, BKA_MAJOR, "General", ""},
    {fnSetup, NULLHANDLE, 0, DLG_PLAYERS, 0, BKA_MAJOR, "Players", ""},
    {fnSetup, NULLHANDLE, 0, DLG_ABOUT, 0, BKA_MAJOR, "About", ""},
};

MRESULT EXPENTRY fnNoteBook(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      HWND hwndBook = WinWindowFromID(hwnd, ID_NOTEBOOK);
      WinSendMsg(hwndBook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(PAGE_COLOR),
                 MPFROMLONG(BKA_BACKGROUNDPAGECOLOR));
      for (int i = 0; i < BOOK_PAGES; i++) {
        BOOK_FORMAT* pPage = &BookData1[i];
        pPage->FrameHwnd =
            WinLoadDlg(hwnd, HWND_DESKTOP, pPage->Func, NULLHANDLE, pPage->DialogId, nullptr);
        pPage->PageId = LONGFROMMR(WinSendMsg(
            hwndBook, BKM_INSERTPAGE, nullptr,
            MPFROM2SHORT(pPage->PageType | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, BKA_LAST)));
        WinSendMsg(hwndBook, BKM_SETTABTEXT, MPFROMLONG(pPage->PageId), MPFROMP(pPage->TabString));
        WinSendMsg(hwndBook, BKM_SETSTATUSLINETEXT, MPFROMLONG(pPage->PageId),
                   MPFROMP(pPage->DilString));
        WinSendMsg(hwndBook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(pPage->PageId),
                   MPFROMHWND(pPage->FrameHwnd));
      }
      WinSendMsg(hwndBook, BKM_SETDIMENSIONS, MPFROM2SHORT(TAB_CX, TAB_CY),
                 MPFROMSHORT(BKA_MAJORTAB));
      WinSendMsg(hwndBook, BKM_SETDIMENSIONS, MPFROM2SHORT(PAGEBUTTON_CX, PAGEBUTTON_CY),
                 MPFROMSHORT(BKA_PAGEBUTTON));
      return 0;
    }

    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == IDB_SETUPOK) {
        SaveINI();
        WinDismissDlg(hwnd, 0);
        return 0;
      }
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
