// Process entry: one running copy of the program per user. A second copy
// started with a file hands the file to the running copy and ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/firstrun/starter.h"
#include "app/tunewell.h"
#include "display/infozone.h"
#include "platform/entry.h"
#include "platform/os2.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/profile.h"
#include "settings/songfiles.h"

#define SHARED_NAME "\\sharemem\\TW_HWND"
#define HANDOFF_WAIT_MS 5000  // how long a second copy waits for the first's window
#define HANDOFF_POLL_MS 20

static void ErrorBox(PCSZ pszText, HWND hwndOwner = HWND_DESKTOP) {
  WinMessageBox(HWND_DESKTOP, hwndOwner, pszText, "Tunewell: Error!", 0, MB_OK | MB_MOVEABLE);
}

// The layer hands over the command line's file in drive form, except a host
// name with a backslash in it, which drive form would split into another
// file's path: that one comes as it was given, and is refused by name.
static BOOL RefuseFile(PCSZ pszArg, HWND hwndOwner) {
  if (HasDrive(pszArg) || !strchr(pszArg, '\\')) return FALSE;
  std::string strText = "Can't queue this file:\n";
  strText += pszArg;
  strText += "\nIts name holds a backslash, which Tunewell reads as a directory separator.";
  ErrorBox(strText.c_str(), hwndOwner);
  return TRUE;
}

// Gives the file to the running copy's control window. The first copy
// publishes the window's handle only once WinLoadDlg has returned, so a copy
// that comes in between waits for it; the file goes only to a process that
// owns a window under that handle. Returns the exit code.
static int HandOver(volatile HWND* phwndShared, PCSZ pszArg) {
  HWND hwndMain = 0;
  PID pid = 0;
  TID tid = 0;
  PVOID pBlock = NULL;

  for (int waited = 0;; waited += HANDOFF_POLL_MS) {
    hwndMain = *phwndShared;
    if (hwndMain && WinQueryWindowProcess(hwndMain, &pid, &tid)) break;
    if (waited >= HANDOFF_WAIT_MS) return 1;  // nobody to take the file
    DosSleep(HANDOFF_POLL_MS);
  }
  if (DosAllocSharedMem(&pBlock, NULL, strlen(pszArg) + 3, PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE) !=
      NO_ERROR)
    return 1;
  DosGiveSharedMem(pBlock, pid, PAG_WRITE);
  sprintf((PSZ)pBlock, "\"%s", pszArg);
  // Returns once the running copy has queued (copied) the song.
  WinSendMsg(hwndMain, TWM_HANDLECMD, pBlock, 0);
  DosFreeMem(pBlock);
  return 0;
}

int main(int argc, char* argv[]) {
  HMQ hmq;
  QMSG qmsg;
  PVOID pShared = NULL;
  APIRET rc;
  ULONG idDlg;
  LONG cxScreen;
  CHAR szError[50];

  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);

  if (!WinRegisterClass(hab, INFOZONE_CLASS, fnInfoZone, CS_SYNCPAINT, 0)) return 1;

  rc = DosGetNamedSharedMem(&pShared, SHARED_NAME, PAG_READ);
  if (rc == NO_ERROR && argc == 2) {
    if (RefuseFile(argv[1], HWND_DESKTOP)) return 1;
    return HandOver((volatile HWND*)pShared, argv[1]);
  }
  if (rc == NO_ERROR && argc == 1) return 1;

  if (rc == ERROR_FILE_NOT_FOUND && (argc == 1 || argc == 2)) {
    LoadINI(hab);
    FirstStart();  // a first start binds the players found on the search path
    APIRET rcAlloc =
        DosAllocSharedMem((PPVOID)&SharedHwnd, SHARED_NAME, 1024, PAG_COMMIT | PAG_WRITE);
    if (rcAlloc == ERROR_ALREADY_EXISTS) {
      // Another copy started at the same moment and created the block first:
      // it is the running copy now, so hand the file over to it.
      SharedHwnd = NULL;
      if (DosGetNamedSharedMem(&pShared, SHARED_NAME, PAG_READ) == NO_ERROR)
        return argc == 2 && !RefuseFile(argv[1], HWND_DESKTOP)
                   ? HandOver((volatile HWND*)pShared, argv[1])
                   : 1;
    }
    if (rcAlloc != NO_ERROR) {
      ErrorBox("Shared memory error!");
      WinDestroyMsgQueue(hmq);
      WinTerminate(hab);
      return 1;  // the box reports a failure, and so does the exit code
    }

    cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    idDlg = (cxScreen == 800 || cxScreen == 640) ? DLG_TUNEWELL_BIG : DLG_TUNEWELL;
    *SharedHwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnTunewell, NULLHANDLE, idDlg, NULL);

    if (argc == 2 && !RefuseFile(argv[1], *SharedHwnd)) {
      PSZ pszFile = (PSZ)malloc(strlen(argv[1]) + 2);
      if (pszFile) {
        sprintf(pszFile, "\"%s", argv[1]);
        QueueFile(*SharedHwnd, pszFile, CMD_NEWSONG);  // the controller keeps its own copy
        free(pszFile);
      }
    }

    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);

    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
  }

  snprintf(szError, sizeof szError, "Internal API error!\nReturn Code = %d", (int)rc);
  ErrorBox(szError);
  return 1;  // the box reports a failure, and so does the exit code
}
