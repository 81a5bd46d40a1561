// The player session runner: one thread per song. Finds the song's player,
// starts it as a child session in the player's directory, waits for the
// session to end and posts the end notice to the control window.
#include "queue/newsong.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/tunewell.h"
#include "queue/songlist.h"
#include "resources/ids.h"
#include "settings/settings.h"

std::atomic<ULONG> pidSession{0};
std::atomic<ULONG> ulStopTicket{0};

static const CHAR szTermQueue[] = "\\QUEUES\\TW_TERM.QUE";
static const CHAR szErrorCaption[] = "Tunewell: Error!";

// Filled before each start; shared by the player threads one after another.
static STARTDATA StartData;
static CHAR szLoadError[100];
static PID pid;

// The termination queue has one name for all threads. A thread holds this
// from creating the queue until it has closed it, so a new song whose thread
// comes while the previous thread still waits for its (stopped) session
// takes the queue over once that thread is done, instead of failing.
static std::mutex TermQueueSlot;

SESSION_START* MakeSessionStart(ULONG ulTicket, PCSZ pszFile) {
  size_t len = strlen(pszFile);
  auto* p = static_cast<SESSION_START*>(malloc(sizeof(SESSION_START) + len));
  if (!p) return nullptr;
  p->ulTicket = ulTicket;
  memcpy(p->szFile, pszFile, len + 1);
  return p;
}

static void Report(PCSZ pszText, PCSZ pszCaption) {
  WinMessageBox(HWND_DESKTOP, *SharedHwnd, pszText, pszCaption, 0, MB_OK | MB_MOVEABLE);
}

// The failure report names its session, so that the controller can tell it
// from the report of a session that was stopped meanwhile.
static void StopQueue(ULONG ulTicket) {
  WinSendMsg(*SharedHwnd, TWM_HANDLECMD, MPFROMLONG(ulTicket), MPFROMLONG(CMD_STOP));
}

static void ReportCode(PCSZ pszFormat, LONG lCode) {
  CHAR szMsg[200];
  snprintf(szMsg, sizeof szMsg, pszFormat, lCode);
  Report(szMsg, szErrorCaption);
}

// The file string as the player's argument: the opening quote and the path,
// with every quote inside the path written as \" so that it stays part of
// the one argument. No closing quote.
static PSZ QuoteFileArg(PCSZ pszFile) {
  size_t cQuotes = 0;
  for (PCSZ p = pszFile + 1; *p; p++) cQuotes += *p == '"';
  size_t len = strlen(pszFile);
  PSZ psz = static_cast<PSZ>(malloc(len + cQuotes + 1));
  if (!psz) return nullptr;
  PSZ q = psz;
  *q++ = '"';
  for (PCSZ p = pszFile + 1; *p; p++) {
    if (*p == '"') *q++ = '\\';
    *q++ = *p;
  }
  *q = 0;
  return psz;
}

// The parameters: szParams with its first "%f" (or, when there is none, its
// first "%F") replaced by the file argument and a closing quote; without a
// placeholder the file argument follows szParams after a space.
static PSZ BuildParams(PCSZ pszTemplate, PCSZ pszFileArg) {
  size_t cb = strlen(pszTemplate) + strlen(pszFileArg) + 3;
  PSZ psz = static_cast<PSZ>(malloc(cb));
  if (!psz) return nullptr;
  PCSZ pPlace = strstr(pszTemplate, "%f");
  if (!pPlace) pPlace = strstr(pszTemplate, "%F");
  if (!pPlace) {
    snprintf(psz, cb, "%s %s", pszTemplate, pszFileArg);
  } else if (pPlace == pszTemplate) {
    // The text from the fourth character on: the character after the
    // placeholder (normally a blank) is replaced by the one written here.
    PCSZ pszRest = pPlace[2] ? pPlace + 3 : pPlace + 2;
    snprintf(psz, cb, "%s\" %s", pszFileArg, pszRest);
  } else {
    // The character before the placeholder is replaced by a blank.
    int cchBefore = static_cast<int>(pPlace - pszTemplate) - 1;
    snprintf(psz, cb, "%.*s %s\"%s", cchBefore, pszTemplate, pszFileArg, pPlace + 2);
  }
  return psz;
}

// Everything between the thread's PM set-up and its clean-up.
static void PlaySong(ULONG ulTicket, PCSZ pszFile) {
  HWND hwndIZ = WinWindowFromID(*SharedHwnd, ID_INFOZONE);
  PCSZ pszName = FNOnly(pszFile);

  // The extension: from the last dot (not the opening quote) to the end; the
  // whole string without one. Upper-cased in a working copy.
  PSZ pszWork = strdup(pszFile);
  if (!pszWork) {
    Report("Not enough memory to start the player!", szErrorCaption);
    StopQueue(ulTicket);
    return;
  }
  PSZ pszExt = pszWork;
  for (PSZ p = pszWork + strlen(pszWork); p > pszWork + 1;) {
    if (*--p == '.') {
      pszExt = p;
      break;
    }
  }
  for (PSZ p = pszExt; *p; p++)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<CHAR>(*p - 'a' + 'A');

  // The first player whose extension list holds it. Its fields are copied
  // at once: the setup page may change the list while the session starts.
  PROG_DATA* pPlayer = PlayersInfo;
  while (pPlayer && !(pPlayer->pszExtentions && strstr(pPlayer->pszExtentions, pszExt)))
    pPlayer = pPlayer->next;
  if (!pPlayer) {
    free(pszWork);
    WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP(pszName), MPVOID);
    Report(
        "No Player specfied for this file type.\n"
        "Click Setup to associate a player to this file type.",
        "Tunewell: Warning!");
    StopQueue(ulTicket);
    return;
  }
  PSZ pszPlayer = strdup(pPlayer->pszPlayer ? pPlayer->pszPlayer : "");
  PSZ pszPath = strdup(pPlayer->pszPath ? pPlayer->pszPath : "");
  CHAR szParams[sizeof pPlayer->szParams];
  memcpy(szParams, pPlayer->szParams, sizeof szParams);
  szParams[sizeof szParams - 1] = 0;
  ULONG fStrMin = pPlayer->fStrMin;

  // The song must exist: looked for in the current directory first, then in
  // the song's own directory.
  PSZ pszSlash = strrchr(pszWork, '\\');
  if (pszSlash) pszSlash[1] = 0;
  CHAR szFound[200];
  APIRET rc = DosSearchPath(SEARCH_CUR_DIRECTORY, pszWork + 1, pszName,
                            reinterpret_cast<PBYTE>(szFound), 199);
  free(pszWork);
  if (!pszPlayer || !pszPath) {
    Report("Not enough memory to start the player!", szErrorCaption);
    free(pszPlayer);
    free(pszPath);
    StopQueue(ulTicket);
    return;
  }
  if (rc != NO_ERROR) {
    free(pszPlayer);
    free(pszPath);
    WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP(pszName), MPVOID);
    Report("File not found..", szErrorCaption);
    StopQueue(ulTicket);
    return;
  }

  WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP(pszName), MPFROMP(pszPlayer));

  // The player's directory becomes the process's current drive and
  // directory; the session inherits it. A player in a root directory has
  // "D:" alone, which means that drive's root.
  if (pszPath[0]) {
    CHAR c = pszPath[0];
    if (c >= 'a' && c <= 'z') c = static_cast<CHAR>(c - 'a' + 'A');
    DosSetDefaultDisk(static_cast<ULONG>(static_cast<UCHAR>(c)) - 0x40);
  }
  rc = strlen(pszPath) >= 2 ? DosSetCurrentDir(pszPath[2] ? pszPath + 2 : "\\")
                            : ERROR_PATH_NOT_FOUND;
  if (rc != NO_ERROR) {
    free(pszPlayer);
    free(pszPath);
    Report("Can't find player!\nHave you deleted one of the players?", szErrorCaption);
    StopQueue(ulTicket);
    return;
  }

  // Program name "%s\%s" and parameters.
  size_t cbName = strlen(pszPath) + strlen(pszPlayer) + 2;
  PSZ pszPgmName = static_cast<PSZ>(malloc(cbName));
  PSZ pszFileArg = QuoteFileArg(pszFile);
  PSZ pszInputs = pszFileArg ? BuildParams(szParams, pszFileArg) : nullptr;
  free(pszFileArg);
  if (!pszPgmName || !pszInputs) {
    free(pszPgmName);
    free(pszInputs);
    free(pszPlayer);
    free(pszPath);
    Report("Not enough memory to start the player!", szErrorCaption);
    StopQueue(ulTicket);
    return;
  }
  snprintf(pszPgmName, cbName, "%s\\%s", pszPath, pszPlayer);

  std::unique_lock<std::mutex> slot(TermQueueSlot);
  HQUEUE hqTerm = 0;
  rc = DosCreateQueue(&hqTerm, QUE_FIFO, szTermQueue);
  if (rc != NO_ERROR) {
    slot.unlock();
    free(pszPgmName);
    free(pszInputs);
    free(pszPlayer);
    free(pszPath);
    ReportCode("Error starting a new process!\nDosCreateQueue returned %d", static_cast<LONG>(rc));
    StopQueue(ulTicket);
    return;
  }

  memset(&StartData, 0, sizeof StartData);
  StartData.Length = 60;
  StartData.Related = SSF_RELATED_CHILD;
  StartData.FgBg = SSF_FGBG_BACK;
  StartData.TraceOpt = SSF_TRACEOPT_NONE;
  StartData.PgmTitle = pszPlayer;
  StartData.PgmName = pszPgmName;
  StartData.PgmInputs = reinterpret_cast<PBYTE>(pszInputs);
  StartData.TermQ = reinterpret_cast<PBYTE>(const_cast<PSZ>(szTermQueue));
  StartData.Environment = nullptr;
  StartData.InheritOpt = SSF_INHERTOPT_PARENT;
  StartData.SessionType = SSF_TYPE_DEFAULT;
  StartData.IconFile = nullptr;
  StartData.PgmHandle = 0;
  StartData.PgmControl = fStrMin ? SSF_CONTROL_VISIBLE : SSF_CONTROL_MINIMIZE;
  szLoadError[0] = 0;
  StartData.ObjectBuffer = szLoadError;
  StartData.ObjectBuffLen = sizeof szLoadError;

  ULONG ulSession = 0;
  rc = DosStartSession(&StartData, &ulSession, &pid);
  free(pszPgmName);
  free(pszInputs);
  free(pszPlayer);
  free(pszPath);
  if (rc != NO_ERROR || szLoadError[0]) {
    // The text is made while the slot is held: the next thread empties
    // szLoadError for its own start. Nothing will arrive in the queue: give
    // it up before the message box, so the next song need not wait for the
    // user.
    CHAR szMsg[200];
    if (rc != NO_ERROR)
      snprintf(szMsg, sizeof szMsg, "Error starting a new process!\nDosStartSession returned %d",
               static_cast<int>(rc));
    else
      snprintf(szMsg, sizeof szMsg,
               "Error starting a new process!\nThe following DLL or EXE was not found!\n\n%s",
               szLoadError);
    DosCloseQueue(hqTerm);
    slot.unlock();
    Report(szMsg, szErrorCaption);
    StopQueue(ulTicket);
    return;
  }

  // The controller sets the stop ticket before it reads pidSession; this
  // side stores pidSession before it reads the ticket. So a Stop that came
  // while the session was being started reaches it one way or the other.
  pidSession = ulSession;
  if (ulStopTicket >= ulTicket) DosStopSession(STOP_SESSION_SPECIFIED, ulSession);

  REQUESTDATA Request;
  ULONG cbData = 0;
  PVOID pElement = nullptr;
  BYTE bPriority = 0;
  rc = DosReadQueue(hqTerm, &Request, &cbData, &pElement, 0, DCWW_WAIT, &bPriority, 0);
  if (rc != NO_ERROR) {
    DosStopSession(STOP_SESSION_SPECIFIED, ulSession);
    DosCloseQueue(hqTerm);
    slot.unlock();
    ReportCode("Error waiting for the player!\nDosReadQueue returned %d", static_cast<LONG>(rc));
    StopQueue(ulTicket);
    return;
  }
  DosFreeMem(pElement);
  DosCloseQueue(hqTerm);
  slot.unlock();
  WinPostMsg(*SharedHwnd, TWM_SESSIONEND, MPFROMLONG(ulTicket), MPVOID);
}

void NewSong(ULONG_PTR pStart) {
  SESSION_START* pss = reinterpret_cast<SESSION_START*>(pStart);
  HAB habThread = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(habThread, 0);
  if (pss) {
    PlaySong(pss->ulTicket, pss->szFile);
  } else {  // the controller could not make the argument
    Report("Not enough memory to start the player!", szErrorCaption);
    StopQueue(0);
  }
  free(pss);
  WinDestroyMsgQueue(hmq);
  WinTerminate(habThread);
}
