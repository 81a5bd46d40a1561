// The queue view window: a decorated frame with a details container that
// lists the play queue row for row, kept in step by the song list's
// notifications, with popup menu 9001.
#pragma once

#include "platform/os2.h"
#include "queue/songlist.h"  // hwndQueView

// One row of the view. No record owns a text: pszIcon points into the song's
// pszFile, pszPlayer is the song's. The row names its song by the song's
// identity, which no later song gets, never by the node's address.
typedef struct stDETAIL_RECORD {
  MINIRECORDCORE RecCore;
  PSZ pszChKbs;    // the Information column: always "---"
  PSZ pszPlayer;   // the song's player name
  ULONG ulSongId;  // the song's identity (its LIST_DATA ulId)
} DETAIL_RECORD, *PDETAIL_RECORD;

extern DETAIL_RECORD* rcDataRoot;  // first row of the view's chain; null when empty
extern PFNWP SysFrameWndProc;      // the frame class's procedure, replaced by fnQueViewFrame
extern PFNWP SysCntWndProc;        // the container class's procedure, replaced by fnQueView

// The container's procedure (subclass): QVM_INIT builds the rows, QVM_ADDSONG,
// QVM_REMOVESONG and QVM_REMOVEALL follow the song list, QVM_QUERYTARGET asks
// the frame, WM_CLOSE closes the view.
MRESULT EXPENTRY fnQueView(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The frame's procedure (subclass): the popup menu, the target row, drops.
MRESULT EXPENTRY fnQueViewFrame(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
