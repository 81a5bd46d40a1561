// Song selection and song-list files: the open dialog "Select a song", the
// save-as dialog for the queue, and reading a song-list file (.twl: one full
// path per line, CR LF line ends) into the queue.
#pragma once

#include "platform/os2.h"
#include "queue/songlist.h"

// Shows the open dialog and queues every chosen song with cmd (0, 2 or 3),
// a song list entry by entry; remembers the chosen directory.
ULONG OpenFile(HWND hwnd, ULONG cmd);
// Shows the save-as dialog and writes the songs from stList to the end.
ULONG SaveTWL(HWND hwnd, LIST_DATA* stList);
// Queues every entry of the song-list file named by the file string szFile
// (append, or insert under "Insert into Queue"); cmd is not used.
ULONG LoadTWL(HWND hwnd, PCSZ szFile, ULONG cmd);
