// The queue view window: the frame's procedure (popup menu 9001, the target
// row, drops) and the container's (its rows, kept one to one with the songs
// from rootSong by the song list's notifications).
#include "display/queview.h"

#include <cstddef>
#include <string>
#include <unordered_map>

#include "queue/handlecmd.h"
#include "queue/songlist.h"
#include "resources/ids.h"
#include "settings/settings.h"
#include "settings/songfiles.h"

DETAIL_RECORD* rcDataRoot = nullptr;
PFNWP SysFrameWndProc = nullptr;
PFNWP SysCntWndProc = nullptr;

// The target row: the row under the pointer at the last context menu, menu
// end or drag-over; null for none. The frame sets it; the container clears
// it when that row goes, so a removed row (whose memory a new row may take)
// never stays the target.
static DETAIL_RECORD* rcData = nullptr;

// Every row of the open view by its song's identity, so that finding the
// row of a song takes no walk down the chains.
static std::unordered_map<ULONG, DETAIL_RECORD*> RowById;

static const ULONG cbRecordData = sizeof(DETAIL_RECORD) - sizeof(MINIRECORDCORE);
static CHAR szInfo[] = "---";

static DETAIL_RECORD* NextRecord(DETAIL_RECORD* pRec) {
  return reinterpret_cast<DETAIL_RECORD*>(pRec->RecCore.preccNextRecord);
}

static DETAIL_RECORD* RowOf(const LIST_DATA* pSong) {
  auto it = RowById.find(pSong->ulId);
  return it == RowById.end() ? nullptr : it->second;
}

static void FillRecord(DETAIL_RECORD* pRec, LIST_DATA* pSong, HPOINTER hIcon) {
  pRec->RecCore.cb = sizeof(MINIRECORDCORE);
  pRec->RecCore.flRecordAttr = CRA_RECORDREADONLY;
  pRec->RecCore.hptrIcon = hIcon;
  pRec->RecCore.pszIcon = FNOnly(pSong->pszFile);
  pRec->pszChKbs = szInfo;
  pRec->pszPlayer = pSong->pszPlayer;
  pRec->ulSongId = pSong->ulId;
}

static void InsertRecords(HWND hwnd, DETAIL_RECORD* pFirst, PMINIRECORDCORE pOrder, ULONG cRecs) {
  RECORDINSERT ri{sizeof(RECORDINSERT), pOrder, nullptr, TRUE, CMA_TOP, cRecs};
  WinSendMsg(hwnd, CM_INSERTRECORD, MPFROMP(pFirst), MPFROMP(&ri));
}

// Takes one row out of the chain and out of the container, and frees it.
static void RemoveRecord(HWND hwnd, DETAIL_RECORD* pRec, DETAIL_RECORD* pPrev) {
  if (pPrev)
    pPrev->RecCore.preccNextRecord = pRec->RecCore.preccNextRecord;
  else
    rcDataRoot = NextRecord(pRec);
  if (rcData == pRec) rcData = nullptr;
  RowById.erase(pRec->ulSongId);
  WinSendMsg(hwnd, CM_REMOVERECORD, MPFROMP(&pRec), MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
}

static void SetColumn(FIELDINFO* pfi, PCSZ pszTitle, ULONG offStruct) {
  pfi->cb = sizeof(FIELDINFO);
  pfi->flData = CFA_STRING;
  pfi->flTitle = CFA_LEFT | CFA_TOP | CFA_SEPARATOR | CFA_HORZSEPARATOR | CFA_FIREADONLY;
  pfi->pTitleData = const_cast<PSZ>(pszTitle);
  pfi->offStruct = offStruct;
  pfi->cxWidth = 0;  // as wide as its texts
}

MRESULT EXPENTRY fnQueView(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static HPOINTER hIcon;
  static ULONG RecCnt;
  static FIELDINFO* fiRootData;

  switch (msg) {
    case QVM_INIT: {
      hIcon = WinQuerySysPointer(HWND_DESKTOP, SPTR_FILE, FALSE);
      RecCnt = 0;
      for (LIST_DATA* pSong = rootSong; pSong; pSong = pSong->Next) RecCnt++;
      RefreshList(rootSong);
      WinSetPresParam(hwnd, PP_FONTNAMESIZE, 7, const_cast<PSZ>("8.Helv"));
      ULONG ulGrey = 0x00CCCCCC;
      WinSetPresParam(hwnd, PP_BACKGROUNDCOLOR, sizeof(ULONG), &ulGrey);

      fiRootData = static_cast<FIELDINFO*>(
          PVOIDFROMMR(WinSendMsg(hwnd, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(4), MPVOID)));
      FIELDINFO* pfi = fiRootData;
      if (pfi) SetColumn(pfi, "Song Name", offsetof(MINIRECORDCORE, pszIcon));
      if (pfi && (pfi = pfi->pNextFieldInfo))
        SetColumn(pfi, "File Name", offsetof(MINIRECORDCORE, pszIcon));
      if (pfi && (pfi = pfi->pNextFieldInfo))
        SetColumn(pfi, "Information", offsetof(DETAIL_RECORD, pszChKbs));
      if (pfi && (pfi = pfi->pNextFieldInfo))
        SetColumn(pfi, "Player", offsetof(DETAIL_RECORD, pszPlayer));

      // The split bar's place is kept; the details view is shown in one pane.
      CNRINFO ci{};
      ci.cb = sizeof(CNRINFO);
      ci.pszCnrTitle = const_cast<PSZ>("Songs currently in the play Queue");
      ci.flWindowAttr = CV_DETAIL | CA_TITLESEPARATOR | CA_DETAILSVIEWTITLES;
      ci.xVertSplitbar = 220;
      ci.pFieldInfoLast = fiRootData;
      ci.pSortRecord = nullptr;
      WinSendMsg(hwnd, CM_SETCNRINFO, MPFROMP(&ci),
                 MPFROMLONG(CMA_CNRTITLE | CMA_FLWINDOWATTR | CMA_XVERTSPLITBAR |
                            CMA_PFIELDINFOLAST | CMA_PSORTRECORD));

      rcDataRoot = RecCnt
                       ? static_cast<DETAIL_RECORD*>(PVOIDFROMMR(WinSendMsg(
                             hwnd, CM_ALLOCRECORD, MPFROMLONG(cbRecordData), MPFROMLONG(RecCnt))))
                       : nullptr;
      if (!rcDataRoot) RecCnt = 0;
      RowById.clear();
      RowById.reserve(RecCnt);
      DETAIL_RECORD* pRec = rcDataRoot;
      for (LIST_DATA* pSong = rootSong; pSong && pRec;
           pSong = pSong->Next, pRec = NextRecord(pRec)) {
        FillRecord(pRec, pSong, hIcon);
        RowById[pSong->ulId] = pRec;
      }

      FIELDINFOINSERT fii{sizeof(FIELDINFOINSERT), reinterpret_cast<PFIELDINFO>(CMA_END), TRUE, 4};
      if (fiRootData) WinSendMsg(hwnd, CM_INSERTDETAILFIELDINFO, MPFROMP(fiRootData), &fii);
      if (RecCnt)
        InsertRecords(hwnd, rcDataRoot, reinterpret_cast<PMINIRECORDCORE>(CMA_END), RecCnt);
      return 0;
    }

    case QVM_ADDSONG: {
      auto* pSong = static_cast<LIST_DATA*>(PVOIDFROMMP(mp1));
      auto* pAfter = static_cast<LIST_DATA*>(PVOIDFROMMP(mp2));
      RefreshSong(pSong);
      auto* pNew = static_cast<DETAIL_RECORD*>(
          PVOIDFROMMR(WinSendMsg(hwnd, CM_ALLOCRECORD, MPFROMLONG(cbRecordData), MPFROMLONG(1))));
      if (!pNew) return 0;
      FillRecord(pNew, pSong, hIcon);
      pNew->RecCore.preccNextRecord = nullptr;
      RowById[pSong->ulId] = pNew;
      // The row of the song it follows.
      DETAIL_RECORD* pRow = pAfter ? RowOf(pAfter) : nullptr;
      PMINIRECORDCORE pOrder;
      if (pRow) {
        pOrder = &pRow->RecCore;
        pNew->RecCore.preccNextRecord = pRow->RecCore.preccNextRecord;
        pRow->RecCore.preccNextRecord = &pNew->RecCore;
      } else if (!pAfter && pSong == rootSong) {
        // Before every other song (or the only one).
        pOrder = reinterpret_cast<PMINIRECORDCORE>(CMA_FIRST);
        pNew->RecCore.preccNextRecord = reinterpret_cast<PMINIRECORDCORE>(rcDataRoot);
        rcDataRoot = pNew;
      } else {
        // At the end: the container's last row is the chain's last.
        pOrder = reinterpret_cast<PMINIRECORDCORE>(CMA_END);
        auto* pLast = static_cast<DETAIL_RECORD*>(
            PVOIDFROMMR(WinSendMsg(hwnd, CM_QUERYRECORD, MPVOID, MPFROM2SHORT(CMA_LAST, 0))));
        if (pLast)
          pLast->RecCore.preccNextRecord = &pNew->RecCore;
        else
          rcDataRoot = pNew;
      }
      InsertRecords(hwnd, pNew, pOrder, 1);
      return 0;
    }

    case QVM_REMOVESONG: {
      // The song is already out of the list; its row is the one that names
      // its identity.
      auto* pSong = static_cast<LIST_DATA*>(PVOIDFROMMP(mp1));
      DETAIL_RECORD* pRec = RowOf(pSong);
      if (!pRec) return 0;
      // The row before it in the chain is the container's row before it.
      auto* pPrev =
          pRec == rcDataRoot
              ? nullptr
              : static_cast<DETAIL_RECORD*>(PVOIDFROMMR(WinSendMsg(
                    hwnd, CM_QUERYRECORD, MPFROMP(&pRec->RecCore), MPFROM2SHORT(CMA_PREV, 0))));
      RemoveRecord(hwnd, pRec, pPrev);
      return 0;
    }

    case QVM_REMOVEALL:
      WinSendMsg(hwnd, CM_REMOVERECORD, MPFROMP(&rcDataRoot),
                 MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
      rcDataRoot = nullptr;
      rcData = nullptr;
      RowById.clear();
      return 0;

    case QVM_QUERYTARGET:
      return WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), QVM_QUERYTARGET, MPVOID, MPVOID);

    case WM_CLOSE:
      hwndQueView = NULLHANDLE;
      rcDataRoot = nullptr;
      rcData = nullptr;
      RowById.clear();
      WinDestroyWindow(WinQueryWindow(hwnd, QW_PARENT));
      return 0;
  }
  return SysCntWndProc(hwnd, msg, mp1, mp2);
}

// Queues the dropped files: after the target song when dropped on a row,
// by the general rule on empty space; under "No Queuing" only the first. A
// song list, a playlist or a folder queues its songs.
// The controller works for the control window whoever calls it, so the
// view calls it directly, as the control window's own handler would.
static void DropFiles(HWND hwnd, PDRAGINFO pDraginfo) {
  for (const std::string& strFile : DroppedFiles(pDraginfo))
    QueueFile(hwnd, strFile.c_str(), rcData ? CMD_INSERT : CMD_NEWSONG);
}

static void EnableItem(HWND hwndMenu, USHORT id, BOOL fEnable) {
  WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, FALSE),
             MPFROM2SHORT(MIA_DISABLED, fEnable ? 0 : MIA_DISABLED));
}

MRESULT EXPENTRY fnQueViewFrame(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static HWND hwndPopup;
  static ULONG RecCnt;

  switch (msg) {
    case QVM_INIT:
      hwndPopup = WinLoadMenu(HWND_OBJECT, NULLHANDLE, MENU_QUEVIEW);
      rcData = nullptr;  // a row of an earlier view is none of this one
      break;

    case QVM_QUERYTARGET:
      // The song the target row names, while it is queued.
      return MRFROMP(rcData ? SLFindSong(rcData->ulSongId) : nullptr);

    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case IDM_PLAYNOW: {
          // The index of the song the target row names, while it is queued.
          RecCnt = 0;
          LIST_DATA* pSong = rootSong;
          while (rcData && pSong && pSong->ulId != rcData->ulSongId) {
            RecCnt++;
            pSong = pSong->Next;
          }
          if (rcData && pSong) HandleCmd(hwnd, MPFROMLONG(RecCnt), CMD_PLAYNOW);
          break;
        }
        case IDM_REMOVE: {
          // The song list tells the container, which takes the row out.
          auto* pSong =
              static_cast<LIST_DATA*>(PVOIDFROMMR(WinSendMsg(hwnd, QVM_QUERYTARGET, 0, 0)));
          if (pSong) HandleCmd(hwnd, MPFROMP(pSong), CMD_REMOVE);
          break;
        }
        case IDM_APPENDSONG: OpenFile(hwnd, CMD_APPEND); break;
        case IDM_INSERTSONG: OpenFile(hwnd, CMD_INSERT); break;
        case IDM_CREATESONGLIST: SaveTWL(hwnd, rootSong); break;
      }
      break;

    case WM_MENUEND: {
      rcData = static_cast<DETAIL_RECORD*>(PVOIDFROMMR(WinSendMsg(
          hwndQueView, CM_QUERYRECORDEMPHASIS,
          MPFROMP(reinterpret_cast<PMINIRECORDCORE>(CMA_FIRST)), MPFROMLONG(CRA_SOURCE))));
      WinSendMsg(hwndQueView, CM_SETRECORDEMPHASIS, MPFROMP(rcData),
                 MPFROM2SHORT(FALSE, CRA_SOURCE));
      break;
    }

    case WM_CONTROL:
      switch (SHORT2FROMMP(mp1)) {
        case CN_CONTEXTMENU: {
          auto* pRec = static_cast<DETAIL_RECORD*>(PVOIDFROMMP(mp2));
          EnableItem(hwndPopup, IDM_PLAYNOW, pRec != nullptr);
          EnableItem(hwndPopup, IDM_REMOVE, pRec != nullptr);
          EnableItem(hwndPopup, IDM_INSERTSONG, pRec != nullptr);
          EnableItem(hwndPopup, IDM_CREATESONGLIST, rcDataRoot != nullptr);
          POINTL ptl;
          WinQueryPointerPos(HWND_DESKTOP, &ptl);
          WinSendMsg(hwndQueView, CM_SETRECORDEMPHASIS, MPFROMP(pRec),
                     MPFROM2SHORT(TRUE, CRA_SOURCE));
          rcData = pRec;
          WinPopupMenu(HWND_DESKTOP, hwnd, hwndPopup, ptl.x, ptl.y, 0,
                       PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2);
          break;
        }
        case CN_DRAGOVER: {
          auto* pcdi = static_cast<PCNRDRAGINFO>(PVOIDFROMMP(mp2));
          rcData = pcdi ? reinterpret_cast<DETAIL_RECORD*>(pcdi->pRecord) : nullptr;
          return MRFROM2SHORT(DOR_DROP, DO_UNKNOWN);
        }
        case CN_DROP: {
          auto* pcdi = static_cast<PCNRDRAGINFO>(PVOIDFROMMP(mp2));
          if (pcdi) DropFiles(hwnd, pcdi->pDragInfo);
          break;
        }
      }
      break;
  }
  return SysFrameWndProc(hwnd, msg, mp1, mp2);
}
