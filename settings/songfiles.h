// Song selection and song-list files: the open dialog "Select a song", the
// save-as dialog for the queue, and reading a song-list file (.twl: one full
// path per line, CR LF line ends) into the queue.
#pragma once

#include <string>
#include <vector>

#include "platform/os2.h"
#include "queue/songlist.h"

// True when the file string names a song list, a playlist or a folder, whose
// songs are queued in place of the file itself.
BOOL isListFile(PCSZ pszFile);
// Queues a file string however it arrives (the open dialog, the command line,
// a second copy's hand-off, a drop): a song list, a playlist or a folder
// song by song as LoadTWL does, anything else as a song with cmd (0, 2 or 3).
ULONG QueueFile(HWND hwnd, PCSZ pszFile, ULONG cmd);

// The file strings of a drop, whatever their length (a quote, the item's
// directory with its backslash, its name), in the drop's order; under "No
// Queuing" only the first. The drag information is freed.
std::vector<std::string> DroppedFiles(PDRAGINFO pDraginfo);

// Shows the open dialog and queues every chosen song with cmd (0, 2 or 3),
// a song list entry by entry; remembers the chosen directory.
ULONG OpenFile(HWND hwnd, ULONG cmd);
// Shows the save-as dialog and writes the songs from stList to the end, as
// an M3U8 playlist when the chosen name ends in ".m3u8"; the
// old file stays whole unless the new one was written completely, and a
// failure is shown to the user.
ULONG SaveTWL(HWND hwnd, LIST_DATA* stList);
// Queues every entry of the song-list file named by the file string szFile
// (append, or insert under "Insert into Queue"); cmd is not used.
ULONG LoadTWL(HWND hwnd, PCSZ szFile, ULONG cmd);
