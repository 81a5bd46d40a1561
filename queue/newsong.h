// The player session runner: one thread per song, started by the controller.
#pragma once

#include <atomic>
#include <string>

#include "platform/os2.h"

// Session id of the most recent player session (0: none), written by the
// player thread, read by the controller to stop it.
extern std::atomic<ULONG> pidSession;

// Each start of a player thread gets a ticket, counting up from 1. The end
// notice TWM_SESSIONEND carries the ticket of its session in mp1, so the
// controller can tell a late notice of a stopped session from the notice of
// the song that runs now.
extern std::atomic<ULONG> ulStopTicket;  // sessions up to this ticket must stop

// The thread's argument, which the thread owns and frees. It holds all the
// thread reads of the program's state: the control window and the player
// are copied on the controller's thread when the song starts, so closing the
// control window or editing the player list cannot change them under a
// running thread.
typedef struct stSESSION_START {
  ULONG ulTicket;
  HWND hwndMain;          // the control window: its info zone, reports, the end notice
  std::string strFile;    // the song's file string
  BOOL fPlayer;           // a player claims the song; the fields below are its own
  std::string strPlayer;  // executable's file name, also the display name
  std::string strPath;    // its directory ("D:" for a root)
  std::string strParams;  // parameter template
  ULONG fStrMin;
} SESSION_START;

// Makes the argument for a thread: the song and the first player that claims
// it (FindPlayer). Null when out of memory. Call on the controller's thread.
SESSION_START* MakeSessionStart(ULONG ulTicket, HWND hwndMain, PCSZ pszFile);
void FreeSessionStart(SESSION_START* pStart);

// Thread entry: argument is a SESSION_START*.
void NewSong(ULONG_PTR pStart);
