// The queue controller: the play state machine, the current song and the
// queue position, the player threads and the pending file deletions.
#include "queue/handlecmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "resources/ids.h"
#include "settings/settings.h"

PFNTHREAD pfnPlayerThread = NewSong;

// pCurSong is always a song of the list or null. When the current song is
// removed, the song before it takes its place (null when it was the first),
// so the position shown drops by one and "the song after the current one"
// is the song that followed the removed one. With songs queued and no
// current song, the current position lies before the first song.
static ULONG Status = QS_EMPTY;
static LIST_DATA* pCurSong = nullptr;
static LIST_DATA* pSongList = nullptr;  // chosen to start next; meaningful while switching
static LONG lQueSize = 0;
static LONG lQueCur = 0;               // position of pSongList while switching, else of pCurSong
static ULONG ulLastTicket = 0;         // ticket of the newest player thread
static HWND hwndControl = NULLHANDLE;  // the control window, 0 before and after it lives
// The song the info zone names (its identity, 0: none). It is pCurSong but
// for one case: when the current song is removed while its session ends,
// the display keeps its name until the next song starts, and pCurSong is
// already the song before it.
static ULONG ulShownId = 0;

// Confirmed deletions, in the order they were asked for. Each waits for the
// end of the newest session at the time it was asked for (its player may
// hold the file open).
struct DEL_FILE {
  std::string strFile;  // the file string
  ULONG ulTicket;
};
static std::deque<DEL_FILE> DelFiles;

static const CHAR szErrorCaption[] = "Tunewell: Error!";

// "Loop Queue" over songs whose players all end at once (broken files, a
// player that fails) would start players without end. So a whole pass of
// the queue, from one wrap to the next without a command that moves the
// play, in which no session lasted a second, ends the loop: the queue
// stops at the first song, as it does without the option.
static long long llSongStart = 0;  // when the newest session started, in hundredths
static BOOL fWholePass = FALSE;    // the play has run by itself since the last wrap
static BOOL fPassPlayed = FALSE;   // a session of this pass lasted a second or more

// The wall clock in hundredths of a second, counted from 1 March of year 0.
static long long Hundredths(void) {
  DATETIME dt;
  DosGetDateTime(&dt);
  long long y = dt.year - (dt.month <= 2 ? 1 : 0);
  long long m = dt.month > 2 ? dt.month - 3 : dt.month + 9;
  long long days = 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + dt.day - 1;
  return ((days * 24 + dt.hours) * 60 + dt.minutes) * 6000 + dt.seconds * 100 + dt.hundredths;
}

// ---- Info zone updates ------------------------------------------------------------
static void ShowPosition(HWND hwndIZ, LONG lPos) {
  WinSendMsg(hwndIZ, IZM_SETQUECUR, MPFROMLONG(lPos), MPVOID);
}
static void ShowSize(HWND hwndIZ) {
  WinSendMsg(hwndIZ, IZM_SETQUETOT, MPFROMLONG(lQueSize), MPVOID);
}
static void ShowSong(HWND hwndIZ) {
  ulShownId = pCurSong ? pCurSong->ulId : 0;
  WinSendMsg(hwndIZ, IZM_SETSONG, pCurSong ? MPFROMP(FNOnly(pCurSong->pszFile)) : MPVOID, MPVOID);
}
static void ShowIdle(HWND hwndIZ) {
  ulShownId = 0;
  WinSendMsg(hwndIZ, IZM_SETSONG, MPVOID, MPVOID);
}
static void ShowStopped(HWND hwndIZ) {
  WinSendMsg(hwndIZ, IZM_STOPPED, MPVOID, MPVOID);
}

// ---- Walking the list --------------------------------------------------------------
static LIST_DATA* NextOf(LIST_DATA* pSong) {
  return pSong ? pSong->Next : rootSong;
}
static LIST_DATA* PreviousOf(LIST_DATA* pSong) {
  return pSong ? pSong->Previous : nullptr;
}

// Positions found are kept while no song moved (ulSLMoves stays the same),
// so that queuing song after song takes no walk. A few are kept at once, the
// ones used last: songs dropped after one row need that row's position and
// the shown song's. An insertion whose place is known moves them along
// instead of forgetting them (NoteInserted).
struct KNOWN_POS {
  const LIST_DATA* pSong;
  LONG lPos;
  ULONG ulUsed;  // when it was used last
};
static KNOWN_POS KnownPos[4];
static ULONG ulKnownMoves = 0;
static ULONG ulPosUses = 0;

static void ForgetPositions(void) {
  if (ulKnownMoves == ulSLMoves) return;
  for (KNOWN_POS& k : KnownPos) k = {};
  ulKnownMoves = ulSLMoves;
}

static void KeepPosition(const LIST_DATA* pSong, LONG lPos) {
  KNOWN_POS* pOldest = &KnownPos[0];
  for (KNOWN_POS& k : KnownPos) {
    if (k.pSong == pSong) {
      pOldest = &k;
      break;
    }
    if (k.ulUsed < pOldest->ulUsed) pOldest = &k;
  }
  *pOldest = {pSong, lPos, ++ulPosUses};
}

// 1-based position of a song of the list; 0 for null.
static LONG PositionOf(const LIST_DATA* pSong) {
  if (!pSong) return 0;
  ForgetPositions();
  for (KNOWN_POS& k : KnownPos)
    if (k.pSong == pSong) {
      k.ulUsed = ++ulPosUses;
      return k.lPos;
    }
  LONG lPos = 1;
  for (LIST_DATA* p = rootSong; p && p != pSong; p = p->Next) lPos++;
  KeepPosition(pSong, lPos);
  return lPos;
}

// pNew went in at position lAt, while the positions kept were right just
// before: those at or after lAt move one down, and pNew's is known.
static void NoteInserted(const LIST_DATA* pNew, LONG lAt, ULONG ulMovesBefore) {
  if (ulKnownMoves != ulMovesBefore) return;  // they were forgotten already
  for (KNOWN_POS& k : KnownPos)
    if (k.pSong && k.lPos >= lAt) k.lPos++;
  ulKnownMoves = ulSLMoves;
  KeepPosition(pNew, lAt);
}

// The song whose position the info zone shows.
static LIST_DATA* ShownSong(void) {
  return (Status == QS_SWITCHING && pSongList) ? pSongList : pCurSong;
}

// SLInsert, with the place of the new song known, so that the positions
// kept stay right.
static LIST_DATA* InsertAfter(PCSZ pszNewSong, LIST_DATA* pTarget) {
  LONG lAt = PositionOf(pTarget) + 1;
  PositionOf(ShownSong());
  ULONG ulMovesBefore = ulSLMoves;
  LIST_DATA* pNew = SLInsert(pszNewSong, pTarget);
  if (pNew) NoteInserted(pNew, lAt, ulMovesBefore);
  return pNew;
}

// After songs were added or a choice was dropped, brings the position shown
// back to the song it stands for.
static void FixPosition(HWND hwndIZ) {
  LONG lPos = PositionOf(ShownSong());
  if (lPos != lQueCur) {
    lQueCur = lPos;
    ShowPosition(hwndIZ, lQueCur);
  }
}

// ---- Sessions ------------------------------------------------------------------------
// Tells the newest session to stop. The ticket reaches a session whose thread
// runs but has not started it yet: the runner stops it as soon as it starts.
static void StopSession(void) {
  ulStopTicket = ulLastTicket;
  ULONG pid = pidSession;
  if (pid != 0) DosStopSession(STOP_SESSION_SPECIFIED, pid);
}

static void StartSong(HWND hwndIZ) {
  ulLastTicket++;
  SESSION_START* pStart = MakeSessionStart(ulLastTicket, hwndControl, pSongList->pszFile);
  TID tid = 0;
  APIRET rc =
      pStart ? DosCreateThread(&tid, pfnPlayerThread, reinterpret_cast<ULONG_PTR>(pStart), 0, 8192)
             : ERROR_NOT_ENOUGH_MEMORY;
  ShowPosition(hwndIZ, lQueCur);
  pCurSong = pSongList;
  ulShownId = pCurSong->ulId;  // the thread names it, also when it fails
  llSongStart = Hundredths();
  if (rc != NO_ERROR) {
    // No thread, so no end notice will come: stop with the song current.
    FreeSessionStart(pStart);
    Status = QS_STOPPED;
    ShowStopped(hwndIZ);
    if (!pStart)
      WinMessageBox(HWND_DESKTOP, hwndControl, "Not enough memory to start the player!",
                    szErrorCaption, 0, MB_OK | MB_MOVEABLE);
    return;
  }
  Status = QS_PLAYING;
}

// Commands 0, 1, 2, 3, 5 and 8 end here; 6, 7 and 9 where they start a song.
static MRESULT StartStep(HWND hwndIZ) {
  ShowSize(hwndIZ);
  if (!pSongList) return 0;
  switch (Status) {
    case QS_STOPPED: StartSong(hwndIZ); break;
    case QS_SWITCHING:
      StopSession();  // the chosen song starts at the end notice
      break;
    case QS_PLAYING:
      StopSession();
      ShowIdle(hwndIZ);
      StartSong(hwndIZ);
      break;
  }
  return 0;
}

// A song was added to the queue: the first song of an empty queue becomes
// current, and starts at once under "Auto Play".
static MRESULT FirstSong(HWND hwndIZ) {
  lQueSize++;
  if (Status == QS_EMPTY) {
    lQueCur = 1;
    Status = QS_STOPPED;
    pSongList = pCurSong ? pCurSong : rootSong;
    if (GenOptions.fAutoPlay == 0) {
      pCurSong = pSongList;
      ShowPosition(hwndIZ, lQueCur);
      ShowSize(hwndIZ);
      ShowStopped(hwndIZ);
      ShowSong(hwndIZ);
      return 0;
    }
  }
  return StartStep(hwndIZ);
}

// Every song is gone: back to the empty state.
static void ToEmpty(HWND hwndIZ) {
  Status = QS_EMPTY;
  lQueSize = 0;
  lQueCur = 0;
  pSongList = nullptr;
  pCurSong = nullptr;
  ShowIdle(hwndIZ);
  ShowPosition(hwndIZ, 0);
}

// ---- Commands ----------------------------------------------------------------------------
static MRESULT QueueNewSong(HWND hwndIZ, PCSZ pszNewSong) {
  ULONG fNewAction = GenOptions.fNewAction;
  if (fNewAction > 2) fNewAction = 1;  // an unknown stored value queues as the default
  if (fNewAction == 0) {
    // "No Queuing": the file replaces the queue.
    SLDeleteAll();
    lQueSize = 0;
    lQueCur = 0;
    pSongList = nullptr;
    pCurSong = nullptr;  // freed with the rest
    if (!SLAppend(pszNewSong)) {
      if (Status == QS_STOPPED) Status = QS_EMPTY;
      if (Status == QS_SWITCHING) Status = QS_PLAYING;  // the end notice finds an empty queue
      ShowIdle(hwndIZ);
      ShowPosition(hwndIZ, 0);
      ShowSize(hwndIZ);
      return 0;
    }
    if (Status == QS_PLAYING || Status == QS_SWITCHING) {
      // The running session stops; the new song starts at its end notice.
      lQueCur = 1;
      pSongList = rootSong;
      Status = QS_SWITCHING;
    } else if (Status == QS_STOPPED) {
      pCurSong = rootSong;
      lQueCur = 1;
      ShowPosition(hwndIZ, lQueCur);
      ShowSong(hwndIZ);
    }
    return FirstSong(hwndIZ);
  }
  // "Insert into Queue" without a current song: first, so that it plays next.
  LIST_DATA* pNew = (fNewAction == 2) ? InsertAfter(pszNewSong, pCurSong) : SLAppend(pszNewSong);
  if (!pNew) return 0;
  pSongList = nullptr;
  FixPosition(hwndIZ);
  return FirstSong(hwndIZ);
}

static MRESULT AppendSong(HWND hwndIZ, PCSZ pszNewSong) {
  if (!rootSong) return QueueNewSong(hwndIZ, pszNewSong);
  if (!SLAppend(pszNewSong)) return 0;
  lQueSize++;
  pSongList = nullptr;
  FixPosition(hwndIZ);
  return StartStep(hwndIZ);
}

static MRESULT InsertSong(HWND hwndIZ, PCSZ pszNewSong) {
  if (!rootSong) return AppendSong(hwndIZ, pszNewSong);
  LIST_DATA* pTarget = nullptr;
  if (hwndQueView)
    pTarget = static_cast<LIST_DATA*>(WinSendMsg(hwndQueView, QVM_QUERYTARGET, MPVOID, MPVOID));
  if (!SLHasSong(pTarget)) pTarget = nullptr;
  // No target row: after the current song, or first when there is none
  // (the position lies before the first song, so the new one plays next).
  if (!pTarget) pTarget = pCurSong;
  if (!InsertAfter(pszNewSong, pTarget)) return 0;
  lQueSize++;
  pSongList = nullptr;
  FixPosition(hwndIZ);
  return StartStep(hwndIZ);
}

static MRESULT PlayNow(HWND hwndIZ, ULONG_PTR ulIndex) {
  LIST_DATA* pSong = rootSong;
  for (ULONG_PTR i = 0; pSong && i < ulIndex; i++) pSong = pSong->Next;
  if (!pSong) return 0;  // not a row of the queue
  lQueCur = static_cast<LONG>(ulIndex + 1);
  pSongList = pSong;
  Status = (Status == QS_STOPPED) ? QS_PLAYING : QS_SWITCHING;
  return StartStep(hwndIZ);
}

static MRESULT Stop(HWND hwndIZ) {
  StopSession();
  if (Status == QS_SWITCHING || Status == QS_PLAYING) {
    ShowStopped(hwndIZ);
    pSongList = nullptr;
    Status = QS_STOPPED;
    FixPosition(hwndIZ);  // a dropped choice no longer stands for the position
  } else {
    SLDeleteAll();
    Status = QS_EMPTY;
    pCurSong = nullptr;
    pSongList = nullptr;
    lQueSize = 0;
    lQueCur = 0;
    ShowIdle(hwndIZ);
    ShowPosition(hwndIZ, 0);
    ShowSize(hwndIZ);
  }
  return StartStep(hwndIZ);
}

// Next (fForward) and Previous.
static MRESULT Step(HWND hwndIZ, BOOL fForward) {
  auto Neighbour = fForward ? NextOf : PreviousOf;
  LONG lDelta = fForward ? 1 : -1;
  if (!Neighbour(pCurSong)) return 0;
  switch (Status) {
    case QS_STOPPED:
      pCurSong = Neighbour(pCurSong);
      lQueCur += lDelta;
      ShowPosition(hwndIZ, lQueCur);
      ShowSong(hwndIZ);
      return 0;
    case QS_SWITCHING:
      if (!pSongList || !Neighbour(pSongList)) return 0;
      pSongList = Neighbour(pSongList);
      lQueCur += lDelta;
      return StartStep(hwndIZ);
    default:
      pSongList = Neighbour(pCurSong);
      lQueCur += lDelta;
      Status = QS_SWITCHING;
      return StartStep(hwndIZ);
  }
}

// Carries out the deletions that waited for the session with this ticket or
// an older one. Taken off the list first: the message boxes run a nested
// message loop, which may end up here again.
static void DeleteFiles(HWND hwnd, ULONG ulTicket) {
  std::vector<std::string> Due;
  for (auto it = DelFiles.begin(); it != DelFiles.end();) {
    if (it->ulTicket <= ulTicket) {
      Due.push_back(std::move(it->strFile));
      it = DelFiles.erase(it);
    } else {
      ++it;
    }
  }
  for (const std::string& strFile : Due) {
    if (strFile.empty()) continue;
    APIRET rc = DosDelete(strFile.c_str() + 1);  // skip the leading quote
    if (rc == ERROR_SHARING_VIOLATION) {
      WinMessageBox(HWND_DESKTOP, hwnd,
                    "Unable to delete, file is locked..\n(Common for MP3 players!)", szErrorCaption,
                    0, MB_OK | MB_MOVEABLE);
    } else if (rc != NO_ERROR) {
      CHAR szText[120];
      snprintf(szText, sizeof(szText),
               "Unable to delete, delete error = %d..\n(Have you deleted the file already?)",
               static_cast<int>(rc));
      WinMessageBox(HWND_DESKTOP, hwnd, szText, szErrorCaption, 0, MB_OK | MB_MOVEABLE);
    }
  }
}

void DeleteMarkedFiles(void) {
  for (const DEL_FILE& Del : DelFiles)
    if (!Del.strFile.empty()) DosDelete(Del.strFile.c_str() + 1);
  DelFiles.clear();
}

// The end notice of the session with this ticket (0: the newest).
static MRESULT SessionEnded(HWND hwnd, ULONG ulTicket) {
  if (ulTicket == 0) ulTicket = ulLastTicket;
  DeleteFiles(hwnd, ulTicket);
  // A late notice of a session that was stopped and followed by a newer one
  // only carries out its deletions.
  if (ulTicket != ulLastTicket) return 0;
  HWND hwndIZ = WinWindowFromID(hwnd, ID_INFOZONE);
  if (!rootSong && Status != QS_EMPTY) {
    ToEmpty(hwndIZ);  // every song was removed while the session ran
    return StartStep(hwndIZ);
  }
  switch (Status) {
    case QS_PLAYING: {
      Status = QS_STOPPED;
      // A clock set back counts as a second played: only a pass known to
      // be short ends the loop.
      long long llPlayed = Hundredths() - llSongStart;
      if (llPlayed >= 100 || llPlayed < 0) fPassPlayed = TRUE;
      if (NextOf(pCurSong)) {
        pSongList = NextOf(pCurSong);
        lQueCur++;
      } else {
        BOOL fNothingPlayed = fWholePass && !fPassPlayed;
        fWholePass = TRUE;
        fPassPlayed = FALSE;
        if (GenOptions.fQueueLooping == 1 && !fNothingPlayed) {
          pSongList = rootSong;
          lQueCur = 1;
        } else if (GenOptions.fAutoClearQue == 1 && GenOptions.fQueueLooping != 1) {
          SLDeleteAll();
          ToEmpty(hwndIZ);
        } else {
          pCurSong = rootSong;
          pSongList = nullptr;
          lQueCur = 1;
          ShowStopped(hwndIZ);
          ShowPosition(hwndIZ, lQueCur);
          ShowSong(hwndIZ);
        }
        StopSession();
      }
      break;
    }
    case QS_SWITCHING:
      Status = QS_STOPPED;
      if (!pSongList) ShowStopped(hwndIZ);  // the choice was dropped: nothing follows
      break;
    case QS_STOPPED:
      pSongList = nullptr;  // the end of a session that Stop ended
      break;
  }
  StartStep(hwndIZ);
  // Nothing started: a current song removed while this session ran gives
  // the display to the song that is current now.
  if (Status == QS_STOPPED && ulShownId != (pCurSong ? pCurSong->ulId : 0)) ShowSong(hwndIZ);
  return 0;
}

// Command 4: the song's file is deleted once the newest session has ended
// (its player may hold the file). Without a song, the song the display
// names; nothing when that song is not queued.
static MRESULT MarkForDeletion(LIST_DATA* pSong) {
  if (!pSong) pSong = SLFindSong(ulShownId);
  if (!SLHasSong(pSong)) return 0;
  DelFiles.push_back({pSong->pszFile, ulLastTicket});
  return 0;
}

static MRESULT RemoveSong(HWND hwndIZ, LIST_DATA* pSong) {
  if (!SLHasSong(pSong)) return 0;
  BOOL fWasCurrent = (pSong == pCurSong);
  if (fWasCurrent) StopSession();
  lQueSize--;
  ShowSize(hwndIZ);
  if (fWasCurrent) pCurSong = pSong->Previous;
  // A removed choice passes to the song that followed it.
  if (pSong == pSongList) pSongList = (Status == QS_SWITCHING) ? pSong->Next : nullptr;
  SLRemove(pSong);
  lQueCur = PositionOf(ShownSong());
  ShowPosition(hwndIZ, lQueCur);
  if (Status == QS_STOPPED) {
    if (!rootSong) {
      Status = QS_EMPTY;
      pCurSong = nullptr;
      pSongList = nullptr;
      ShowIdle(hwndIZ);
    } else if (fWasCurrent) {
      ShowSong(hwndIZ);  // the new current song, or idle texts when there is none
    }
  }
  return 0;
}

// Next (fForward) or Previous would move: the same test as Step's.
static BOOL CanStep(BOOL fForward) {
  auto Neighbour = fForward ? NextOf : PreviousOf;
  if (!Neighbour(pCurSong)) return FALSE;
  if (Status == QS_SWITCHING) return pSongList && Neighbour(pSongList);
  return TRUE;
}

void ReportMedia(void) {
  MEDIASTATE State = {};
  State.fPlaying = Status == QS_PLAYING || Status == QS_SWITCHING;
  State.fCanPlay = rootSong != nullptr;
  State.fCanNext = CanStep(TRUE);
  State.fCanPrevious = CanStep(FALSE);
  State.fLooping = GenOptions.fQueueLooping == 1;
  // The current song was removed while its session ends: what plays is that
  // song, no longer queued, not the song before it that is current now.
  BOOL fRemovedPlays = State.fPlaying && pCurSong && ulShownId != pCurSong->ulId;
  if (pCurSong && !fRemovedPlays) {
    RefreshSong(pCurSong);                  // the player list may have changed since
    State.idSong = pCurSong->ulId;          // never given to another song
    State.pszFile = pCurSong->pszFile + 1;  // past the leading quote
    State.pszTitle = FNOnly(pCurSong->pszFile);
    if (pCurSong->pszPlayer != szNoPlayer) State.pszPlayer = pCurSong->pszPlayer;
  }
  WinMediaSetState(&State);
}

static MRESULT RunCmd(HWND hwnd, MPARAM pszNewSong, ULONG cmd) {
  // Stop and the end notice come with the control window; everything else
  // updates the info zone of the control window the controller was given.
  HWND hwndMain = hwndControl ? hwndControl : hwnd;
  HWND hwndIZ =
      WinWindowFromID((cmd == CMD_STOP || cmd == CMD_ENDED) ? hwnd : hwndMain, ID_INFOZONE);
  PCSZ pszFile = static_cast<PCSZ>(pszNewSong);
  if (cmd == CMD_PLAYNOW || cmd == CMD_STOP || cmd == CMD_NEXT || cmd == CMD_PREVIOUS ||
      cmd == CMD_PLAY)
    fWholePass = FALSE;
  switch (cmd) {
    case CMD_NEWSONG: return pszFile ? QueueNewSong(hwndIZ, pszFile) : MRVOID;
    case CMD_PLAYNOW: return PlayNow(hwndIZ, reinterpret_cast<ULONG_PTR>(pszNewSong));
    case CMD_INSERT: return pszFile ? InsertSong(hwndIZ, pszFile) : MRVOID;
    case CMD_APPEND: return pszFile ? AppendSong(hwndIZ, pszFile) : MRVOID;
    case CMD_DELETE: return MarkForDeletion(static_cast<LIST_DATA*>(pszNewSong));
    case CMD_STOP:
      // A player thread's failure report names its session, which is over:
      // no end notice follows. The report of the newest session stops the
      // queue with the song current. That of a session that is no longer
      // the newest, or that was told to stop (the user stopped or moved on
      // while its message box was up), must not stop, or empty, the queue:
      // it ends its session as the end notice would.
      if (pszNewSong) {
        ULONG ulTicket = static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(pszNewSong));
        if (ulTicket != ulLastTicket || ulStopTicket >= ulTicket)
          return SessionEnded(hwnd, ulTicket);
      }
      return Stop(hwndIZ);
    case CMD_NEXT: return Step(hwndIZ, TRUE);
    case CMD_PREVIOUS: return Step(hwndIZ, FALSE);
    case CMD_ENDED:
      return SessionEnded(hwnd, static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(pszNewSong)));
    case CMD_PLAY:
      if (Status != QS_STOPPED) return 0;
      pSongList = pCurSong;
      if (!pSongList) {
        // Nothing current: play from the first song.
        pSongList = rootSong;
        lQueCur = PositionOf(pSongList);
      }
      return StartStep(hwndIZ);
    case CMD_CURSONG: return MRFROMP(pCurSong);
    case CMD_REMOVE: return RemoveSong(hwndIZ, static_cast<LIST_DATA*>(pszNewSong));
  }
  return 0;
}

ULONG QueryShownSong(void) {
  return ulShownId;
}

void SetControlWindow(HWND hwnd) {
  hwndControl = hwnd;
}

MRESULT HandleCmd(HWND hwnd, MPARAM pszNewSong, ULONG cmd) {
  MRESULT mr = RunCmd(hwnd, pszNewSong, cmd);
  if (cmd != CMD_CURSONG) ReportMedia();
  return mr;
}

void QueryQueueState(QUEUE_STATE* pState) {
  pState->Status = Status;
  pState->pCurSong = pCurSong;
  pState->pSongList = pSongList;
  pState->lQueSize = lQueSize;
  pState->lQueCur = lQueCur;
  pState->ulTicket = ulLastTicket;
  pState->cDelPending = static_cast<ULONG>(DelFiles.size());
}
