// The play queue in memory: a doubly linked list of songs in play order, and
// small helpers on file strings (a double quote followed by the full path).
#pragma once

#include "platform/os2.h"

typedef struct stLIST_DATA {
  PSZ pszFile;    // the song's file string, owned by the node
  PSZ pszPlayer;  // display name of its player, borrowed; set by RefreshSong
  ULONG ulId;     // the song's identity: given when it is queued, never given again
  struct stLIST_DATA* Next;
  struct stLIST_DATA* Previous;
} LIST_DATA, *PLIST_DATA;

extern LIST_DATA* rootSong;  // first song, null while the queue is empty
// The queue view's container while the view is open, 0 while it is closed.
// The view sets and clears it; the song list tells it of every change.
extern HWND hwndQueView;
// Counts the changes that may move songs to other positions: every insert
// before the last song, removal and clearing. Appending at the end moves no
// song, so a position found while this stays the same stays right.
extern ULONG ulSLMoves;

// Text shown for a song that no player claims; one static copy for all.
extern const CHAR szNoPlayer[14];

// These four are the only code that links and unlinks songs. Each change is
// told to the queue view, while it is open (hwndQueView not 0), with one
// WinSendMsg from the song list, after the list has changed:
//   QVM_ADDSONG    mp1 the new node, mp2 the node it now follows; 0 when it
//                  follows none of the others: it stands first when it is
//                  rootSong (SLInsert without a song to follow, or on an
//                  empty list), last otherwise (SLAppend)
//   QVM_REMOVESONG mp1 the node taken out: already unlinked (its Next and
//                  Previous are not to be followed), its strings still valid;
//                  it is freed when the call returns
//   QVM_REMOVEALL  every node is gone (also sent for a list already empty)
// Nothing else sends these.

// Adds a copy of pszNewSong at the end. Returns the new node, or null (list
// unchanged) when memory ran out.
LIST_DATA* SLAppend(PCSZ pszNewSong);
// Adds a copy of pszNewSong directly after CurSong, or before every other
// song when CurSong is null (ignored when the list is empty).
LIST_DATA* SLInsert(PCSZ pszNewSong, LIST_DATA* CurSong);
// Unlinks and frees pSong, which must be a song of the list.
void SLRemove(LIST_DATA* pSong);
// Frees every song.
void SLDeleteAll(void);

// A node's address names another song once the node is freed and its memory
// given to a song queued later. Whoever keeps a song across a message loop
// (a dialog, a message box) or in a window of its own keeps its ulId and
// finds the song again with SLFindSong: the queued song with this identity,
// or null when that song has left the queue (or for 0).
LIST_DATA* SLFindSong(ULONG ulId);
// TRUE while pSong is a node of the list; the node is not read, so any
// address may be asked about.
BOOL SLHasSong(const LIST_DATA* pSong);

// The player that plays a file string: the first of PlayersInfo whose
// extension list holds the file's upper-cased extension (the text from the
// last dot of the file name on, the dot included), as a substring. Null for
// a file name without a dot, or when no player claims it.
struct stPROG_DATA* FindPlayer(PCSZ pszFile);
// Sets pszPlayer of List and of every song after it.
void RefreshList(LIST_DATA* List);
// Sets the song's pszPlayer: the name of its FindPlayer, or szNoPlayer.
void RefreshSong(LIST_DATA* pSong);

// The file-name part of a path (the text after its last backslash); a
// pointer into pszPath.
PCSZ FNOnly(PCSZ pszPath);
PSZ FNOnly(PSZ pszPath);
// 1 when the name ends in ".twl", in any case; otherwise 0.
ULONG isSongList(PCSZ pszFileName);

// c in upper case when it is an ASCII letter; any other byte as it is.
inline CHAR AsciiUpper(CHAR c) {
  return (c >= 'a' && c <= 'z') ? static_cast<CHAR>(c - 'a' + 'A') : c;
}
// TRUE when the path starts with a drive: an ASCII letter and a colon.
inline BOOL HasDrive(PCSZ psz) {
  CHAR c = AsciiUpper(psz[0]);
  return c >= 'A' && c <= 'Z' && psz[1] == ':';
}
