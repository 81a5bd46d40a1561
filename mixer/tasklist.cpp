// The window-list picker (dialog DLG_WINDOWLIST): the visible titles of the
// desktop's window list, the newest first; Select, Enter or a double click
// takes the selected one as the mixer's title, Cancel keeps the old one.
#include <cstdlib>

#include "mixer/mixer.h"
#include "resources/ids.h"
#include "settings/settings.h"

// Copies the selected title into GenOptions.pszMixerTask. With nothing
// selected (an empty list) the title stays as it was.
static void TakeSelection(HWND hwnd) {
  SHORT sel = static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(hwnd, IDL_WINDOWLIST, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  if (sel >= 0) {
    LONG len = SHORT1FROMMR(
        WinSendDlgItemMsg(hwnd, IDL_WINDOWLIST, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(sel), MPVOID));
    PSZ pszTask = static_cast<PSZ>(realloc(GenOptions.pszMixerTask, len + 1));
    if (pszTask) {
      pszTask[0] = 0;
      WinSendDlgItemMsg(hwnd, IDL_WINDOWLIST, LM_QUERYITEMTEXT, MPFROM2SHORT(sel, len + 1),
                        MPFROMP(pszTask));
      GenOptions.pszMixerTask = pszTask;
    }
  }
  WinDismissDlg(hwnd, 0);
}

MRESULT EXPENTRY fnTaskList(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      PSWBLOCK pswb = QuerySwitchList(WinQueryAnchorBlock(hwnd));
      if (pswb) {
        // Every entry, the first one too, in the reverse of the list's order.
        for (ULONG i = pswb->cswentry; i-- > 0;) {
          const SWCNTRL* pswc = &pswb->aswentry[i].swctl;
          if (pswc->uchVisibility != SWL_INVISIBLE)
            WinSendDlgItemMsg(hwnd, IDL_WINDOWLIST, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                              MPFROMP(pswc->szSwtitle));
        }
        free(pswb);
      }
      WinSendDlgItemMsg(hwnd, IDL_WINDOWLIST, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
      break;
    }
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == IDL_WINDOWLIST && SHORT2FROMMP(mp1) == LN_ENTER) TakeSelection(hwnd);
      break;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case IDB_TASKSELECT: TakeSelection(hwnd); break;
        case IDB_TASKCANCEL: WinDismissDlg(hwnd, 0); break;
        case DID_CANCEL: break;  // Escape or Close: like Cancel
        default: return 0;       // no other command closes the picker
      }
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
