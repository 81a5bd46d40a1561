// The player session runner: one thread per song, started by the controller.
#pragma once

#include <atomic>

#include "platform/os2.h"

// Session id of the most recent player session (0: none), written by the
// player thread, read by the controller to stop it.
extern std::atomic<ULONG> pidSession;

// Each start of a player thread gets a ticket, counting up from 1. The end
// notice TWM_SESSIONEND carries the ticket of its session in mp1, so the
// controller can tell a late notice of a stopped session from the notice of
// the song that runs now.
extern std::atomic<ULONG> ulStopTicket;  // sessions up to this ticket must stop

// The thread's argument: a heap block that the thread owns and frees.
typedef struct stSESSION_START {
  ULONG ulTicket;
  CHAR szFile[1];  // the song's file string, zero-terminated (allocated longer)
} SESSION_START;

// Makes the argument for a thread (null when out of memory); the thread frees
// it with free().
SESSION_START* MakeSessionStart(ULONG ulTicket, PCSZ pszFile);

// Thread entry: argument is a SESSION_START*.
void NewSong(ULONG_PTR pStart);
