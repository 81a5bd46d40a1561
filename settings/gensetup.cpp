// The General page of the setup notebook (dialog DLG_GENERAL): the mixer's
// program and window title, the queuing rule and the check-box options.
// "MiniView" and "Scrolling Text" act when clicked; everything else is
// copied into GenOptions each time the page loses activation (turning the
// page, moving to OK, leaving the window). The page keeps no state.
#include "settings/gensetup.h"

#include <cstdlib>
#include <cstring>

#include "mixer/mixer.h"
#include "platform/pmstddlg.h"
#include "resources/ids.h"
#include "settings/settings.h"

#define CCHMIXERMAX 500  // characters of the mixer's program and title

// The queuing rules in the order of their radio buttons.
static const ULONG aulQueuing[] = {IDR_NOQUEUING, IDR_APPEND, IDR_INSERT};

// The check boxes that are copied back on loss of activation, with their options.
static struct {
  ULONG id;
  BOOL* pf;
} const aChecks[] = {
    {IDC_AUTOPLAY, &GenOptions.fAutoPlay},      {IDC_CONFIRMDEL, &GenOptions.fConfirmDel},
    {IDC_BMPBG, &GenOptions.fBMP_BG},           {IDC_QUEUELOOPING, &GenOptions.fQueueLooping},
    {IDC_AUTOCLEAR, &GenOptions.fAutoClearQue}, {IDC_MINIMIZED, &GenOptions.fMinimized},
};

// The control window: the owner of the setup dialog the page lives in.
static HWND ControlWindow(HWND hwnd) {
  HWND hwndTop = hwnd;
  for (HWND h = hwnd; h && h != HWND_DESKTOP; h = WinQueryWindow(h, QW_PARENT)) hwndTop = h;
  return WinQueryWindow(hwndTop, QW_OWNER);
}

static void SetCheck(HWND hwnd, ULONG id, BOOL f) {
  WinSendDlgItemMsg(hwnd, id, BM_SETCHECK, MPFROMSHORT(LOUSHORT(f)), 0);
}

static BOOL QueryCheck(HWND hwnd, ULONG id) {
  return SHORT1FROMMR(WinSendDlgItemMsg(hwnd, id, BM_QUERYCHECK, 0, 0)) ? 1 : 0;
}

// Copies an entry field's text into a heap string of the settings, resized
// to the text; an allocation that fails leaves the old string.
static void CollectText(HWND hwnd, ULONG id, PSZ* ppsz) {
  LONG len = WinQueryDlgItemTextLength(hwnd, id);
  PSZ psz = static_cast<PSZ>(realloc(*ppsz, static_cast<size_t>(len) + 1));
  if (!psz) return;
  *ppsz = psz;
  LONG cch = len + 1 < CCHMIXERMAX + 1 ? len + 1 : CCHMIXERMAX + 1;
  WinQueryDlgItemText(hwnd, id, cch, psz);
}

static void CollectPage(HWND hwnd) {
  CollectText(hwnd, IDE_MIXEREXE, &GenOptions.pszMixerExe);
  CollectText(hwnd, IDE_MIXERTASK, &GenOptions.pszMixerTask);
  // None checked (a stored rule outside 0-2): the stored rule stays.
  SHORT sIndex = static_cast<SHORT>(
      SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDR_NOQUEUING, BM_QUERYCHECKINDEX, 0, 0)));
  if (sIndex >= 0 && sIndex < 3) GenOptions.fNewAction = static_cast<ULONG>(sIndex);
  for (const auto& c : aChecks) *c.pf = QueryCheck(hwnd, c.id);

  HWND hwndMain = ControlWindow(hwnd);
  if (GenOptions.fMiniView == 0) {
    BOOL fMixer = GenOptions.pszMixerExe && GenOptions.pszMixerExe[0];
    WinSetWindowBits(WinWindowFromID(hwndMain, IDB_MIXER), QWL_STYLE, fMixer ? WS_VISIBLE : 0,
                     WS_VISIBLE);
  }
  // The background follows "Bitmaped Background".
  WinInvalidateRegion(hwndMain, NULLHANDLE, TRUE);
}

// "Find": the mixer's program from a file dialog. Programs on the host have
// no extension, so the dialog lists every file; "*.EXE" stays its text.
static void FindMixer(HWND hwnd) {
  FILEDLG FileDlgData;
  CHAR szFDlgTitle[] = "Select the Mixers EXE file";

  memset(&FileDlgData, 0, sizeof FileDlgData);
  FileDlgData.cbSize = sizeof(FILEDLG);
  FileDlgData.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  FileDlgData.pszTitle = szFDlgTitle;
  strcpy(FileDlgData.szFullFile, "*.EXE");
  FileDlgData.pszIFilter = "*";
  if (!WinFileDlg(HWND_DESKTOP, hwnd, &FileDlgData) || FileDlgData.lReturn != DID_OK) return;
  // A path too long for szFullFile comes in the table only.
  PCSZ pszPath = FileDlgData.szFullFile;
  if (FileDlgData.papszFQFilename && FileDlgData.ulFQFCount)
    pszPath = (*FileDlgData.papszFQFilename)[0];
  WinSetDlgItemText(hwnd, IDE_MIXEREXE, pszPath);
  SetOptionString(&GenOptions.pszMixerExe, pszPath);
  if (FileDlgData.papszFQFilename) WinFreeFileDlgList(FileDlgData.papszFQFilename);
}

MRESULT EXPENTRY fnGenSetup(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      WinSendDlgItemMsg(hwnd, IDE_MIXEREXE, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMIXERMAX), 0);
      WinSendDlgItemMsg(hwnd, IDE_MIXERTASK, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMIXERMAX), 0);
      if (GenOptions.pszMixerExe) WinSetDlgItemText(hwnd, IDE_MIXEREXE, GenOptions.pszMixerExe);
      if (GenOptions.pszMixerTask) WinSetDlgItemText(hwnd, IDE_MIXERTASK, GenOptions.pszMixerTask);
      if (GenOptions.fNewAction < 3) SetCheck(hwnd, aulQueuing[GenOptions.fNewAction], 1);
      for (const auto& c : aChecks) SetCheck(hwnd, c.id, *c.pf);
      SetCheck(hwnd, IDC_MINIVIEW, GenOptions.fMiniView);
      SetCheck(hwnd, IDC_SCROLLING, GenOptions.fScrollingText);
      break;

    case WM_CONTROL:
      switch (SHORT1FROMMP(mp1)) {
        case IDC_MINIVIEW:
          // The control window switches, inverts fMiniView and saves it.
          WinSendMsg(ControlWindow(hwnd), WM_COMMAND, MPFROMSHORT(IDM_MINIVIEW), 0);
          break;
        case IDC_SCROLLING:
          GenOptions.fScrollingText = QueryCheck(hwnd, IDC_SCROLLING);
          WinSendMsg(WinWindowFromID(ControlWindow(hwnd), ID_INFOZONE), IZM_SETSCROLL,
                     MPFROMLONG(GenOptions.fScrollingText), 0);
          break;
      }
      break;

    case WM_ACTIVATE:
      if (SHORT1FROMMP(mp1) == 0) CollectPage(hwnd);
      break;

    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case IDB_FINDMIXER: FindMixer(hwnd); break;
        case IDB_TASKS:
          // The picker puts the chosen title into GenOptions.pszMixerTask.
          WinDlgBox(HWND_DESKTOP, hwnd, fnTaskList, NULLHANDLE, DLG_WINDOWLIST, nullptr);
          if (GenOptions.pszMixerTask)
            WinSetDlgItemText(hwnd, IDE_MIXERTASK, GenOptions.pszMixerTask);
          break;
      }
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
