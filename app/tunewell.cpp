// The main control window: a modeless dialog (templates 100 and 108) with the
// info zone above a row of ten bitmap buttons, a mini view that shows the info
// zone alone, an optional marble background and the popup menu 9000.
#include "app/tunewell.h"

#include <string>

#include "display/infozone.h"
#include "display/queview.h"
#include "mixer/mixer.h"
#include "queue/handlecmd.h"
#include "queue/songlist.h"
#include "resources/ids.h"
#include "resources/mimetypes.h"
#include "settings/notebook.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "settings/songfiles.h"

#define CX_TUNEWELL 326
#define CY_FULLVIEW 110
#define CY_MINIVIEW 74
#define CY_VIEWDIFF (CY_FULLVIEW - CY_MINIVIEW)  // 36
#define BORDER 3                                 // the dialog border, in pixels
#define MEDIA_DELAY_MS 50  // from loading the window to offering the media controls

// The buttons the mini view hides, in the order they are hidden and shown.
static const ULONG aulViewButtons[] = {IDB_NEXT,  IDB_STOP,   IDB_PLAY,      IDB_PREVIOUS,
                                       IDB_MIXER, IDB_DELETE, IDB_VIEWQUEUE, IDB_SETTINGS,
                                       IDB_OPEN,  IDB_CLOSE};

// What screen readers call the buttons; their tooltips say the same.
static const struct {
  ULONG id;
  PCSZ pszName;
} aButtonNames[] = {{IDB_PREVIOUS, "Previous"},
                    {IDB_PLAY, "Play"},
                    {IDB_STOP, "Stop"},
                    {IDB_NEXT, "Next"},
                    {IDB_MIXER, "Mixer"},
                    {IDB_DELETE, "Delete"},
                    {IDB_VIEWQUEUE, "View Queue"},
                    {IDB_SETTINGS, "Settings"},
                    {IDB_OPEN, "Open"},
                    {IDB_CLOSE, "Close"}};

static BOOL isMixerConfigured(void) {
  return GenOptions.pszMixerExe && GenOptions.pszMixerExe[0];
}

// Shows or hides the buttons of the full view; the Mixer button only shows
// while a mixer executable is configured.
static void ShowButtons(HWND hwnd, BOOL fShow) {
  for (ULONG id : aulViewButtons) {
    if (id == IDB_MIXER && !isMixerConfigured()) continue;
    WinSetWindowBits(WinWindowFromID(hwnd, id), QWL_STYLE, fShow ? WS_VISIBLE : 0, WS_VISIBLE);
  }
}

// A position saved on a larger screen, or on a monitor that is gone, would
// open the window out of the user's reach: the saved view is kept inside the
// screen that shows most of it, or the nearest one.
static void KeepOnScreen(void) {
  LONG cy = GenOptions.fMiniView == 1 ? CY_MINIVIEW : CY_FULLVIEW;
  RECTL rclWin = {swpWinPos.x, swpWinPos.y, swpWinPos.x + CX_TUNEWELL, swpWinPos.y + cy};
  RECTL rclScreen;
  if (!WinQueryScreenRect(&rclWin, &rclScreen) || rclScreen.xRight <= rclScreen.xLeft ||
      rclScreen.yTop <= rclScreen.yBottom)
    return;
  if (swpWinPos.x > rclScreen.xRight - CX_TUNEWELL) swpWinPos.x = rclScreen.xRight - CX_TUNEWELL;
  if (swpWinPos.x < rclScreen.xLeft) swpWinPos.x = rclScreen.xLeft;
  if (swpWinPos.y > rclScreen.yTop - cy) swpWinPos.y = rclScreen.yTop - cy;
  if (swpWinPos.y < rclScreen.yBottom) swpWinPos.y = rclScreen.yBottom;
}

// Switches between the full and the mini view, keeping the top edge where it is.
static void SwitchView(HWND hwnd, HWND hwndPopup) {
  HWND hwndIZ = WinWindowFromID(hwnd, ID_INFOZONE);
  WinQueryWindowPos(hwnd, &swpWinPos);
  if (GenOptions.fMiniView == 0) {
    swpWinPos.y += CY_VIEWDIFF;
    WinSetWindowPos(hwnd, HWND_TOP, swpWinPos.x, swpWinPos.y, CX_TUNEWELL, CY_MINIVIEW,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    WinSetWindowPos(hwndIZ, HWND_TOP, 6, 6, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    ShowButtons(hwnd, FALSE);
    WinSendMsg(hwndPopup, MM_SETITEMATTR, MPFROM2SHORT(IDM_MINIVIEW, FALSE),
               MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
  } else {
    swpWinPos.y -= CY_VIEWDIFF;
    WinSetWindowPos(hwnd, HWND_TOP, swpWinPos.x, swpWinPos.y, CX_TUNEWELL, CY_FULLVIEW,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    WinSetWindowPos(hwndIZ, HWND_TOP, 6, 42, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    ShowButtons(hwnd, TRUE);
    WinSendMsg(hwndPopup, MM_SETITEMATTR, MPFROM2SHORT(IDM_MINIVIEW, FALSE),
               MPFROM2SHORT(MIA_CHECKED, 0));
  }
  WinInvalidateRegion(hwnd, NULLHANDLE, TRUE);
  GenOptions.fMiniView = !GenOptions.fMiniView;
  SaveINI();
}

// Minimizes the window; it comes back at the size of the view it shows.
static void MinimizeWindow(HWND hwnd) {
  WinSetWindowPos(hwnd, HWND_TOP, swpWinPos.x, swpWinPos.y, CX_TUNEWELL, CY_FULLVIEW,
                  SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_MINIMIZE);
  WinSetWindowUShort(hwnd, QWS_CYRESTORE, GenOptions.fMiniView ? CY_MINIVIEW : CY_FULLVIEW);
  WinSetWindowUShort(hwnd, QWS_CXRESTORE, CX_TUNEWELL);
}

// Opens the queue view, or brings the open one back and gives it the focus.
static void ShowQueView(void) {
  if (hwndQueView) {
    HWND hwndFrame = WinQueryWindow(hwndQueView, QW_PARENT);
    WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);
    WinSetFocus(HWND_DESKTOP, hwndFrame);
    return;
  }
  FRAMECDATA fcd{sizeof(FRAMECDATA),
                 FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                     FCF_SHELLPOSITION | FCF_TASKLIST,
                 0, 0};
  HWND hwndFrame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Queue View", 0, 0, 0, 0, 0,
                                   HWND_DESKTOP, HWND_TOP, 0, &fcd, nullptr);
  if (!hwndFrame) return;
  SysFrameWndProc = WinSubclassWindow(hwndFrame, fnQueViewFrame);
  WinSendMsg(hwndFrame, QVM_INIT, MPVOID, MPVOID);
  // Visible from the start: the client fills the frame when it shows.
  HWND hwndCnr = WinCreateWindow(
      hwndFrame, WC_CONTAINER, nullptr,
      WS_VISIBLE | CCS_SINGLESEL | CCS_AUTOPOSITION | CCS_READONLY | CCS_MINIRECORDCORE, 0, 0, 0, 0,
      hwndFrame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
  if (!hwndCnr) {
    WinDestroyWindow(hwndFrame);
    return;
  }
  hwndQueView = hwndCnr;
  SysCntWndProc = WinSubclassWindow(hwndCnr, fnQueView);
  WinSendMsg(hwndCnr, QVM_INIT, MPVOID, MPVOID);
  WinShowWindow(hwndFrame, TRUE);
  WinSetFocus(HWND_DESKTOP, hwndFrame);
}

// Offers the desktop's media controls (media keys, the desktop's media
// widget, playerctl): their requests arrive as the messages the buttons send.
static void OpenMedia(HWND hwnd) {
  MEDIASETUP Setup = {};
  Setup.pszName = "tunewell";
  Setup.pszIdentity = "Tunewell";
  Setup.pszDesktopEntry = "tunewell";
  Setup.pszMimeTypes = TW_MIME_TYPES;
  Setup.msgPlay = {TWM_HANDLECMD, 0, MPFROMLONG(CMD_PLAY)};
  Setup.msgStop = {TWM_HANDLECMD, 0, MPFROMLONG(CMD_STOP)};
  Setup.msgNext = {TWM_HANDLECMD, 0, MPFROMLONG(CMD_NEXT)};
  Setup.msgPrevious = {TWM_HANDLECMD, 0, MPFROMLONG(CMD_PREVIOUS)};
  Setup.msgRaise = {TWM_RAISE, 0, 0};
  Setup.msgQuit = {WM_COMMAND, MPFROMSHORT(IDB_CLOSE), 0};
  Setup.msgOpen = {TWM_HANDLECMD, 0, MPFROMLONG(CMD_NEWSONG)};
  Setup.msgLoop = {TWM_SETLOOP, 0, 0};
  WinMediaOpen(hwnd, &Setup);
  ReportMedia();
}

// Queues the dropped files: under "No Queuing" only the first one.
static void DropFiles(HWND hwnd, PDRAGINFO pDraginfo) {
  for (const std::string& strFile : DroppedFiles(pDraginfo))
    WinSendMsg(hwnd, TWM_HANDLECMD, MPFROMP(strFile.c_str()), MPFROMLONG(CMD_NEWSONG));
}

// Deletes the file of the song the display names once its session has
// ended, after asking. The box runs a message loop, in which songs may end,
// start and leave the queue: the song is found again by its identity, and
// only the song the box named is deleted, or none when it has gone.
static void DeleteSong(HWND hwnd) {
  ULONG ulId = QueryShownSong();
  if (!ulId) {
    WinMessageBox(HWND_DESKTOP, hwnd, "Like DUH!!\nThere is no file to delete!", "Tunewell: Error!",
                  0, MB_OK | MB_MOVEABLE);
    return;
  }
  // Gone from the queue: a Delete before took it (its session still ends).
  LIST_DATA* pSong = SLFindSong(ulId);
  if (!pSong) return;
  if (GenOptions.fConfirmDel == 1) {
    std::string strText = "Delete the File!\n";
    strText += FNOnly(pSong->pszFile);
    strText += "\nAre you sure?";
    if (WinMessageBox(HWND_DESKTOP, hwnd, strText.c_str(), "Tunewell: Warning!", 0,
                      MB_YESNO | MB_MOVEABLE) != MBID_YES)
      return;
    pSong = SLFindSong(ulId);
    if (!pSong) return;
  }
  HandleCmd(hwnd, MPFROMP(pSong), CMD_DELETE);
  HandleCmd(hwnd, MPFROMP(pSong), CMD_REMOVE);
}

MRESULT EXPENTRY fnTunewell(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static HPS hps;
  static RECTL rect;
  static HBITMAP hbmp;
  static HWND hwndPopup;

  switch (msg) {
    case WM_INITDLG: {
      SetControlWindow(hwnd);
      if (!isMixerConfigured())
        WinSetWindowBits(WinWindowFromID(hwnd, IDB_MIXER), QWL_STYLE, 0, WS_VISIBLE);
      for (const auto& b : aButtonNames)
        WinSetAccessibleName(WinWindowFromID(hwnd, b.id), b.pszName);
      KeepOnScreen();
      ULONG flPos = SWP_SIZE | SWP_MOVE | SWP_ACTIVATE;
      if (GenOptions.fMinimized) flPos |= SWP_MINIMIZE;
      // Placed in the view opposite to the saved one; the switch brings it back.
      if (GenOptions.fMiniView == 1)
        WinSetWindowPos(hwnd, HWND_TOP, swpWinPos.x, swpWinPos.y - CY_VIEWDIFF, CX_TUNEWELL,
                        CY_FULLVIEW, flPos);
      else
        WinSetWindowPos(hwnd, HWND_TOP, swpWinPos.x, swpWinPos.y + CY_VIEWDIFF, CX_TUNEWELL,
                        CY_MINIVIEW, flPos);
      GenOptions.fMiniView = !GenOptions.fMiniView;
      WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_MINIVIEW), 0);
      // The info zone comes once the window is on its way to the screen: the
      // display maps it while the info zone sets up its font and its text.
      WinCreateWindow(hwnd, INFOZONE_CLASS, nullptr, WS_VISIBLE, 6, 42, 313, 62, hwnd, HWND_TOP,
                      ID_INFOZONE, nullptr, nullptr);
      WinSetWindowPos(WinWindowFromID(hwnd, ID_INFOZONE), HWND_TOP, 6,
                      GenOptions.fMiniView == 1 ? 6 : 42, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
      hps = WinGetPS(hwnd);
      hbmp = GpiLoadBitmap(hps, NULLHANDLE, BMP_BACKGROUND, 0, 0);
      WinReleasePS(hps);
      WinInvalidateRect(hwnd, nullptr, TRUE);
      WinSendMsg(hwnd, WM_SETICON,
                 MPFROMLONG(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ICON_TUNEWELL)), 0);
      hwndPopup = WinLoadMenu(HWND_OBJECT, NULLHANDLE, MENU_TUNEWELL);
      if (GenOptions.fMiniView == 1)
        WinSendMsg(hwndPopup, MM_SETITEMATTR, MPFROM2SHORT(IDM_MINIVIEW, FALSE),
                   MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
      WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, TID_OPENMEDIA, MEDIA_DELAY_MS);
      break;
    }

    case WM_TIMER:
      if (SHORT1FROMMP(mp1) == TID_OPENMEDIA) {
        WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, TID_OPENMEDIA);
        OpenMedia(hwnd);
        return 0;
      }
      break;

    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case IDB_PLAY: WinSendMsg(hwnd, TWM_HANDLECMD, 0, MPFROMLONG(CMD_PLAY)); return 0;
        case IDB_STOP: WinSendMsg(hwnd, TWM_HANDLECMD, 0, MPFROMLONG(CMD_STOP)); return 0;
        case IDB_PREVIOUS: WinSendMsg(hwnd, TWM_HANDLECMD, 0, MPFROMLONG(CMD_PREVIOUS)); return 0;
        case IDB_NEXT: WinSendMsg(hwnd, TWM_HANDLECMD, 0, MPFROMLONG(CMD_NEXT)); return 0;
        case IDB_OPEN: OpenFile(hwnd, CMD_NEWSONG); return 0;
        case IDB_DELETE: DeleteSong(hwnd); return 0;
        case IDB_VIEWQUEUE: ShowQueView(); return 0;
        case IDB_SETTINGS:
          WinDlgBox(HWND_DESKTOP, hwnd, fnNoteBook, NULLHANDLE, DLG_NOTEBOOK, nullptr);
          ReportMedia();  // "Loop Queue" may have changed on the General page
          return 0;
        case IDB_MIXER: HandleMixer(hwnd); return 0;
        case IDM_MINIVIEW: SwitchView(hwnd, hwndPopup); return 0;
        case IDM_MINIMIZE: MinimizeWindow(hwnd); return 0;
        case IDB_CLOSE: WinPostMsg(hwnd, WM_CLOSE, 0, 0); return 0;
        // Escape: the default would dismiss, that is hide, the only window of
        // the program, which has no title bar to bring it back.
        case DID_CANCEL: return 0;
      }
      break;

    case WM_PAINT:
      if (GenOptions.fBMP_BG == 1) {
        RECTL rclWindow;
        hps = WinBeginPaint(hwnd, NULLHANDLE, &rect);
        // The marble stays inside the window's border.
        WinQueryWindowRect(hwnd, &rclWindow);
        if (rect.xLeft < BORDER) rect.xLeft = BORDER;
        if (rect.yBottom < BORDER) rect.yBottom = BORDER;
        if (rect.xRight > rclWindow.xRight - BORDER) rect.xRight = rclWindow.xRight - BORDER;
        if (rect.yTop > rclWindow.yTop - BORDER) rect.yTop = rclWindow.yTop - BORDER;
        if (rect.xRight > rect.xLeft && rect.yTop > rect.yBottom)
          WinDrawBitmap(hps, hbmp, &rect, reinterpret_cast<PPOINTL>(&rect), 0, 0, DBM_NORMAL);
        WinEndPaint(hps);
        WinSendMsg(hwnd, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(hwnd));
        return 0;
      }
      break;

    case WM_CONTEXTMENU:
      WinPopupMenu(hwnd, hwnd, hwndPopup, static_cast<SHORT>(SHORT1FROMMP(mp1)),
                   static_cast<SHORT>(SHORT2FROMMP(mp1)), 0,
                   PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2);
      break;

    case WM_BUTTON1MOTIONSTART:
    case WM_BUTTON2MOTIONSTART: WinPostMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), 0); break;

    case DM_DRAGOVER: return MRFROM2SHORT(DOR_DROP, DO_UNKNOWN);

    case DM_DROP: DropFiles(hwnd, static_cast<PDRAGINFO>(PVOIDFROMMP(mp1))); break;

    case WM_CLOSE:
      WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, TID_OPENMEDIA);
      WinMediaClose();
      WinQueryWindowPos(hwnd, &swpWinPos);
      PrfWriteProfileData(hINIFile, "Tunewell", "WinPos", &swpWinPos, sizeof(SWP));
      PrfCloseProfile(hINIFile);
      hINIFile = NULLHANDLE;
      DeleteMarkedFiles();
      // A player thread still waiting for its session has the window's
      // handle in its start record and never reads the shared block, so the
      // block can go at once; the thread's late reports go to a window that
      // is no more, that is nowhere.
      SetControlWindow(NULLHANDLE);
      DosFreeMem(SharedHwnd);
      SharedHwnd = nullptr;
      WinAssociateHelpInstance(NULLHANDLE, hwnd);
      WinPostMsg(hwnd, WM_QUIT, 0, 0);
      break;

    case TWM_HANDLECMD: {
      // A file to queue (a drop, a second copy's hand-off, the queue view's
      // drop) may be a song list, which queues its entries.
      ULONG cmd = LONGFROMMP(mp2);
      if (mp1 && (cmd == CMD_NEWSONG || cmd == CMD_INSERT || cmd == CMD_APPEND))
        QueueFile(hwnd, static_cast<PCSZ>(PVOIDFROMMP(mp1)), cmd);
      else
        HandleCmd(hwnd, mp1, cmd);
      break;
    }

    case TWM_SESSIONEND: HandleCmd(hwnd, mp1, CMD_ENDED); break;

    // The desktop asks for the panel: back from the task list, in front.
    case TWM_RAISE:
      WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                      SWP_RESTORE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
      return 0;

    // "Loop Queue" set from the desktop, kept as the General page keeps it.
    case TWM_SETLOOP:
      GenOptions.fQueueLooping = LONGFROMMP(mp1) ? 1 : 0;
      SaveINI();
      ReportMedia();
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
