// The player session runner: one thread per song. Starts the song's player
// as a child session in the player's directory, waits for the session to end
// and posts the end notice to the control window.
#include "queue/newsong.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "queue/songlist.h"
#include "resources/ids.h"
#include "settings/settings.h"

std::atomic<ULONG> pidSession{0};
std::atomic<ULONG> ulStopTicket{0};

namespace {

const CHAR szTermQueue[] = "\\QUEUES\\TW_TERM.QUE";
const CHAR szErrorCaption[] = "Tunewell: Error!";
const CHAR szNoMemory[] = "Not enough memory to start the player!";

// The termination queue has one name for all threads. A thread holds this
// from creating the queue until it has closed it, so a new song whose thread
// comes while the previous thread still waits for its (stopped) session
// takes the queue over once that thread is done, instead of failing.
std::mutex TermQueueSlot;

// Why a song did not play: the text of the report, and whether the info zone
// shows the song's name (with no player) before it.
struct FAILURE {
  std::string strText;
  PCSZ pszCaption = szErrorCaption;
  bool fShowName = false;
};
using RESULT = std::optional<FAILURE>;  // empty: the step went well

FAILURE Failure(std::string strText, bool fShowName = false) {
  return FAILURE{std::move(strText), szErrorCaption, fShowName};
}

std::string WithCode(PCSZ pszFormat, long lCode) {
  CHAR szMsg[200];
  snprintf(szMsg, sizeof szMsg, pszFormat, lCode);
  return szMsg;
}

// The termination queue and the slot that goes with it; both are given up
// when this goes, or earlier with Close. The slot is taken at once when it
// is free; otherwise Create waits for it.
class TermQueue {
 public:
  TermQueue() : slot_(TermQueueSlot, std::try_to_lock) {}
  ~TermQueue() { Close(); }
  TermQueue(const TermQueue&) = delete;
  TermQueue& operator=(const TermQueue&) = delete;
  // Whether the slot is still another thread's.
  bool Busy() const { return !slot_.owns_lock(); }
  APIRET Create() {
    if (!slot_.owns_lock()) slot_.lock();
    return DosCreateQueue(&hq_, QUE_FIFO, szTermQueue);
  }
  HQUEUE Handle() const { return hq_; }
  void Close() {
    if (hq_) DosCloseQueue(hq_);
    hq_ = 0;
    if (slot_.owns_lock()) slot_.unlock();
  }

 private:
  std::unique_lock<std::mutex> slot_;
  HQUEUE hq_ = 0;
};

// The file string as the player's argument: the opening quote and the path,
// with every quote inside the path written as \" so that it stays part of
// the one argument. No closing quote.
std::string QuoteFileArg(const std::string& strFile) {
  std::string s = "\"";
  for (size_t i = 1; i < strFile.size(); i++) {
    if (strFile[i] == '"') s += '\\';
    s += strFile[i];
  }
  return s;
}

// The parameters: the template with its first "%f" (or, when there is none,
// its first "%F") replaced by the file argument and a closing quote; without
// a placeholder the file argument follows the template after a space.
std::string BuildParams(const std::string& strTemplate, const std::string& strFileArg) {
  size_t iPlace = strTemplate.find("%f");
  if (iPlace == std::string::npos) iPlace = strTemplate.find("%F");
  if (iPlace == std::string::npos) return strTemplate + " " + strFileArg;
  if (iPlace == 0) {
    // The text from the fourth character on: the character after the
    // placeholder (normally a blank) is replaced by the one written here.
    size_t iRest = strTemplate.size() > 2 ? 3 : 2;
    return strFileArg + "\" " + strTemplate.substr(iRest);
  }
  // The character before the placeholder is replaced by a blank.
  return strTemplate.substr(0, iPlace - 1) + " " + strFileArg + "\"" +
         strTemplate.substr(iPlace + 2);
}

// Whether a file is at this path, as it stands: a name alone is looked for in
// the current directory. Only the answer is used, not the path found, so a
// path longer than the buffer (which the search reports as an overflow) is
// found all the same.
bool FileAt(const std::string& strPath) {
  CHAR szFound[260];
  APIRET rc =
      DosSearchPath(0, nullptr, strPath.c_str(), reinterpret_cast<PBYTE>(szFound), sizeof szFound);
  return rc == NO_ERROR || rc == ERROR_BUFFER_OVERFLOW;
}

// The song must exist: looked for in the current directory first (the
// directory of the player started last), then at its own path. The song's
// directory is one directory, whatever its name holds (a ';' would split a
// search list, a colon would read as a drive), and the file name is a name
// in the current directory, whatever it holds.
RESULT FindSong(const SESSION_START& ss) {
  PCSZ pszName = FNOnly(ss.strFile.c_str());
  if (*pszName && (FileAt(std::string(".\\") + pszName) || FileAt(ss.strFile.substr(1)))) return {};
  return Failure("File not found..", true);
}

// The player's directory becomes the process's current drive and directory;
// the session inherits it. A player in a root directory has "D:" alone,
// which means that drive's root.
RESULT EnterPlayerDir(const SESSION_START& ss) {
  const std::string& strPath = ss.strPath;
  APIRET rc = ERROR_PATH_NOT_FOUND;
  if (HasDrive(strPath.c_str())) {
    DosSetDefaultDisk(static_cast<ULONG>(static_cast<UCHAR>(AsciiUpper(strPath[0]))) - 0x40);
    rc = DosSetCurrentDir(strPath.size() > 2 ? strPath.c_str() + 2 : "\\");
  }
  if (rc != NO_ERROR) return Failure("Can't find player!\nHave you deleted one of the players?");
  return {};
}

// Starts the session with the termination queue held; on success the
// session's id is in *pulSession.
RESULT StartSession(const SESSION_START& ss, TermQueue& tq, ULONG* pulSession) {
  APIRET rc = tq.Create();
  if (rc != NO_ERROR)
    return Failure(WithCode("Error starting a new process!\nDosCreateQueue returned %ld", rc));

  std::string strPgmName = ss.strPath + "\\" + ss.strPlayer;
  std::string strInputs = BuildParams(ss.strParams, QuoteFileArg(ss.strFile));
  CHAR szLoadError[100] = "";
  STARTDATA sd;
  memset(&sd, 0, sizeof sd);
  sd.Length = 60;
  sd.Related = SSF_RELATED_CHILD;
  sd.FgBg = SSF_FGBG_BACK;
  sd.TraceOpt = SSF_TRACEOPT_NONE;
  sd.PgmTitle = const_cast<PSZ>(ss.strPlayer.c_str());
  sd.PgmName = const_cast<PSZ>(strPgmName.c_str());
  sd.PgmInputs = reinterpret_cast<PBYTE>(strInputs.data());
  sd.TermQ = reinterpret_cast<PBYTE>(const_cast<PSZ>(szTermQueue));
  sd.Environment = nullptr;
  sd.InheritOpt = SSF_INHERTOPT_PARENT;
  sd.SessionType = SSF_TYPE_DEFAULT;
  sd.IconFile = nullptr;
  sd.PgmHandle = 0;
  sd.PgmControl = ss.fStrMin ? SSF_CONTROL_VISIBLE : SSF_CONTROL_MINIMIZE;
  sd.ObjectBuffer = szLoadError;
  sd.ObjectBuffLen = sizeof szLoadError;
  PID pid = 0;
  rc = DosStartSession(&sd, pulSession, &pid);
  if (rc != NO_ERROR)
    return Failure(WithCode("Error starting a new process!\nDosStartSession returned %ld", rc));
  if (szLoadError[0])
    return Failure(
        std::string("Error starting a new process!\nThe following DLL or EXE was not found!\n\n") +
        szLoadError);
  return {};
}

// Makes the session the one a Stop reaches, also a Stop that came while it
// was being started.
void PublishSession(const SESSION_START& ss, ULONG ulSession) {
  // The controller sets the stop ticket before it reads pidSession; this
  // side stores pidSession before it reads the ticket. So a Stop that came
  // while the session was being started reaches it one way or the other.
  pidSession = ulSession;
  if (ulStopTicket >= ss.ulTicket) DosStopSession(STOP_SESSION_SPECIFIED, ulSession);
}

// Waits for the end of the session.
RESULT WaitForSession(TermQueue& tq, ULONG ulSession) {
  REQUESTDATA Request;
  ULONG cbData = 0;
  PVOID pElement = nullptr;
  BYTE bPriority = 0;
  APIRET rc = DosReadQueue(tq.Handle(), &Request, &cbData, &pElement, 0, DCWW_WAIT, &bPriority, 0);
  if (rc != NO_ERROR) {
    DosStopSession(STOP_SESSION_SPECIFIED, ulSession);
    return Failure(WithCode("Error waiting for the player!\nDosReadQueue returned %ld", rc));
  }
  DosFreeMem(pElement);
  return {};
}

// The steps, in order; the first failure ends them. The termination queue
// is given up before the caller reports: the next song need not wait for
// the user.
//
// The info zone gets the song and its player once the song is found, before
// any report and before the end notice. When nothing holds the player up,
// the session starts first and the name is sent right after, so the next
// player does not wait for the text to be drawn; when the termination queue
// is still another thread's, the name is sent before the wait for it, as
// the info zone should show what is coming meanwhile.
RESULT RunSteps(const SESSION_START& ss, HWND hwndIZ) {
  PCSZ pszName = FNOnly(ss.strFile.c_str());
  if (!ss.fPlayer) {
    FAILURE f{
        "No Player specfied for this file type.\n"
        "Click Setup to associate a player to this file type.",
        "Tunewell: Warning!", true};
    return f;
  }
  if (RESULT r = FindSong(ss)) return r;
  bool fShown = false;
  auto show = [&] {
    if (!fShown) WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP(pszName), MPFROMP(ss.strPlayer.c_str()));
    fShown = true;
  };
  RESULT r = EnterPlayerDir(ss);
  if (r) {
    show();
    return r;
  }
  TermQueue tq;
  bool fWaited = tq.Busy();
  if (fWaited) show();
  ULONG ulSession = 0;
  r = StartSession(ss, tq, &ulSession);
  if (!r) PublishSession(ss, ulSession);
  // The thread that held the termination queue may have shown its own song
  // after this one's name, and stopped: a song that plays is shown again.
  if (fWaited && ulStopTicket < ss.ulTicket) fShown = false;
  show();
  // A Stop that came while the session was being started has shown the
  // queue stopped, maybe before the name above showed the song as playing;
  // the display is told again. The controller sets the ticket before it
  // shows anything, so a Stop after this test shows itself.
  if (!r && ulStopTicket >= ss.ulTicket) WinSendMsg(hwndIZ, IZM_STOPPED, MPVOID, MPVOID);
  return r ? r : WaitForSession(tq, ulSession);
}

// Everything between the thread's PM set-up and its clean-up. The one exit
// for a failure: the report, then the controller's Stop naming this
// session, so that it can tell the report from that of a session stopped
// meanwhile.
void PlaySong(const SESSION_START& ss) {
  HWND hwndIZ = WinWindowFromID(ss.hwndMain, ID_INFOZONE);
  RESULT failure;
  try {
    failure = RunSteps(ss, hwndIZ);
  } catch (const std::bad_alloc&) {
    failure = FAILURE{szNoMemory, szErrorCaption, false};
  }
  if (!failure) {
    WinPostMsg(ss.hwndMain, TWM_SESSIONEND, MPFROMLONG(ss.ulTicket), MPVOID);
    return;
  }
  if (failure->fShowName)
    WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP(FNOnly(ss.strFile.c_str())), MPVOID);
  WinMessageBox(HWND_DESKTOP, ss.hwndMain, failure->strText.c_str(), failure->pszCaption, 0,
                MB_OK | MB_MOVEABLE);
  WinSendMsg(ss.hwndMain, TWM_HANDLECMD, MPFROMLONG(ss.ulTicket), MPFROMLONG(CMD_STOP));
}

}  // namespace

SESSION_START* MakeSessionStart(ULONG ulTicket, HWND hwndMain, PCSZ pszFile) {
  try {
    std::unique_ptr<SESSION_START> p(
        new SESSION_START{ulTicket, hwndMain, pszFile, FALSE, {}, {}, {}, 0});
    if (const PROG_DATA* pPlayer = FindPlayer(pszFile)) {
      p->fPlayer = TRUE;
      p->strPlayer = pPlayer->pszPlayer ? pPlayer->pszPlayer : "";
      p->strPath = pPlayer->pszPath ? pPlayer->pszPath : "";
      p->strParams.assign(pPlayer->szParams, strnlen(pPlayer->szParams, sizeof pPlayer->szParams));
      p->fStrMin = pPlayer->fStrMin;
    }
    return p.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void FreeSessionStart(SESSION_START* pStart) {
  delete pStart;
}

void NewSong(ULONG_PTR pStart) {
  SESSION_START* pss = reinterpret_cast<SESSION_START*>(pStart);
  if (!pss) return;
  HAB habThread = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(habThread, 0);
  PlaySong(*pss);
  FreeSessionStart(pss);
  WinDestroyMsgQueue(hmq);
  WinTerminate(habThread);
}
