// The queue controller: every change of the play queue and of the play state
// goes through HandleCmd. Runs on the main thread only.
#pragma once

#include "platform/os2.h"
#include "queue/newsong.h"
#include "queue/songlist.h"
#include "resources/ids.h"

// Play states.
#define QS_STOPPED 0
#define QS_SWITCHING 1  // the session was told to stop; the chosen song follows
#define QS_PLAYING 2
#define QS_EMPTY 3

// pszNewSong is the command's argument: a file string, an index, a LIST_DATA
// or a ticket, by command; 0 where the command takes none. A LIST_DATA given
// (CMD_DELETE, CMD_REMOVE, a queue view's target row) counts only while it is
// a song of the list; one kept across a message loop must be found again by
// its identity first (SLFindSong).
MRESULT HandleCmd(HWND hwnd, MPARAM pszNewSong, ULONG cmd);

// The control window, whose info zone the controller keeps up to date and
// which each player thread reports to (0: none). Set by the control window
// when it is created and cleared when it closes.
void SetControlWindow(HWND hwnd);

// Tells the desktop's media controls the play state, the current song and
// the loop option. HandleCmd does after every command; the control window
// after the loop option changed.
void ReportMedia(void);

// The program closes: the confirmed deletions that wait for an end notice
// are carried out now, since none will come (a session told to stop ends
// with the program). Failures are not shown.
void DeleteMarkedFiles(void);

// The identity (LIST_DATA ulId) of the song the info zone names as the
// current one, 0 when it names none. That song may have left the queue: the
// current song removed while its session ends keeps the display until the
// next song starts (SLFindSong then finds none).
ULONG QueryShownSong(void);

// The controller's state, for tests and benchmarks.
typedef struct stQUEUE_STATE {
  ULONG Status;
  LIST_DATA* pCurSong;
  LIST_DATA* pSongList;
  LONG lQueSize;
  LONG lQueCur;
  ULONG ulTicket;     // ticket of the newest player thread, 0 before the first
  ULONG cDelPending;  // confirmed deletions not yet carried out
} QUEUE_STATE;
void QueryQueueState(QUEUE_STATE* pState);

// The player thread's entry; tests put a recorder in its place.
extern PFNTHREAD pfnPlayerThread;
