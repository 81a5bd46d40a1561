// Playlists of other players and folders of songs, beside the program's own
// song lists (.twl): M3U and M3U8 (extended M3U too), PLS, and folders, whose
// songs a player is bound to are queued in natural name order. Everything
// reaches the controller as file strings, with the rule song-list entries
// follow (append, or insert under "Insert into Queue").
#pragma once

#include "platform/os2.h"
#include "queue/songlist.h"

// What a file string names, as far as queuing goes.
enum LIST_KIND : ULONG {
  LK_SONG = 0,  // a song (or anything else): queued itself
  LK_TWL,       // the program's own song list
  LK_M3U,       // M3U: UTF-8 when valid, else Latin-1
  LK_M3U8,      // M3U in UTF-8
  LK_PLS,
  LK_FOLDER,
};

// The kind of the file string pszFile: a folder when it names a directory,
// else by the name's extension in any case.
ULONG ListKindOf(PCSZ pszFile);

// Queues the local entries of an M3U, M3U8 or PLS file (file string); tells
// the user once how many entries were left out because they name no local
// file (http and other schemes, other hosts).
ULONG LoadPlaylist(HWND hwnd, PCSZ pszFile, ULONG ulKind);
// Queues the songs under the folder (file string) that a player is bound to.
ULONG LoadFolder(HWND hwnd, PCSZ pszFile);

// Writes the songs from stList as an M3U8 playlist (UTF-8, #EXTM3U, one
// absolute host name a line; a name that a plain line would not give back,
// with a line break or blanks at its end, as a file URI) to the file pszName
// in drive form, replacing it whole; false with *perr set when it failed.
BOOL WriteM3U8(PCSZ pszName, LIST_DATA* stList, int* perr);

// Natural order of names: runs of digits by their value (track 2 before
// track 10), letters in any case; less than, equal to or greater than zero.
LONG NaturalCompare(PCSZ psz1, PCSZ psz2);
