// The song list: the play queue in play order, mirrored by the queue view,
// and the file-string helpers.
#include "queue/songlist.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "resources/ids.h"
#include "settings/settings.h"

LIST_DATA* rootSong = nullptr;
HWND hwndQueView = 0;
static LIST_DATA* lastSong = nullptr;  // the last song, so that appending takes no walk
ULONG ulSLMoves = 0;
const CHAR szNoPlayer[14] = "**No Player**";
static ULONG ulLastId = 0;  // identity of the song queued last
// Every queued song by its identity and by its address, so that finding a
// song again, or telling whether a node is still queued, takes no walk.
static std::unordered_map<ULONG, LIST_DATA*> SongById;
static std::unordered_set<const LIST_DATA*> QueuedSongs;

// The one path from the song list to the queue view.
static void TellView(ULONG msg, LIST_DATA* pSong, LIST_DATA* pAfter) {
  if (hwndQueView) WinSendMsg(hwndQueView, msg, MPFROMP(pSong), MPFROMP(pAfter));
}

static void FreeNode(LIST_DATA* pNode) {
  free(pNode->pszFile);
  free(pNode);
}

// A new node, already known by its identity and address; null when memory
// ran out (nothing changed then).
static LIST_DATA* NewNode(PCSZ pszNewSong) {
  auto* pNode = static_cast<LIST_DATA*>(calloc(1, sizeof(LIST_DATA)));
  if (!pNode) return nullptr;
  size_t len = strlen(pszNewSong);
  pNode->pszFile = static_cast<PSZ>(malloc(len + 1));
  if (!pNode->pszFile) {
    free(pNode);
    return nullptr;
  }
  memcpy(pNode->pszFile, pszNewSong, len + 1);
  pNode->ulId = ulLastId + 1;
  bool fKnown = false;
  try {
    SongById.emplace(pNode->ulId, pNode);
    fKnown = true;
    QueuedSongs.insert(pNode);
  } catch (const std::bad_alloc&) {
    if (fKnown) SongById.erase(pNode->ulId);
    FreeNode(pNode);
    return nullptr;
  }
  ulLastId = pNode->ulId;
  return pNode;
}

LIST_DATA* SLAppend(PCSZ pszNewSong) {
  LIST_DATA* pNode = NewNode(pszNewSong);
  if (!pNode) return nullptr;
  if (!rootSong) {
    rootSong = pNode;
  } else {
    lastSong->Next = pNode;
    pNode->Previous = lastSong;
  }
  lastSong = pNode;
  TellView(QVM_ADDSONG, pNode, nullptr);
  return pNode;
}

LIST_DATA* SLInsert(PCSZ pszNewSong, LIST_DATA* CurSong) {
  LIST_DATA* pNode = NewNode(pszNewSong);
  if (!pNode) return nullptr;
  if (!rootSong) {
    rootSong = lastSong = pNode;
  } else if (!CurSong) {
    ulSLMoves++;
    pNode->Next = rootSong;
    rootSong->Previous = pNode;
    rootSong = pNode;
  } else {
    if (CurSong->Next) ulSLMoves++;
    pNode->Previous = CurSong;
    pNode->Next = CurSong->Next;
    if (CurSong->Next)
      CurSong->Next->Previous = pNode;
    else
      lastSong = pNode;
    CurSong->Next = pNode;
  }
  TellView(QVM_ADDSONG, pNode, pNode->Previous);
  return pNode;
}

void SLRemove(LIST_DATA* pSong) {
  ulSLMoves++;
  if (pSong->Previous)
    pSong->Previous->Next = pSong->Next;
  else
    rootSong = pSong->Next;
  if (pSong->Next)
    pSong->Next->Previous = pSong->Previous;
  else
    lastSong = pSong->Previous;
  SongById.erase(pSong->ulId);
  QueuedSongs.erase(pSong);
  TellView(QVM_REMOVESONG, pSong, nullptr);
  FreeNode(pSong);
}

LIST_DATA* SLFindSong(ULONG ulId) {
  auto it = SongById.find(ulId);
  return it == SongById.end() ? nullptr : it->second;
}

BOOL SLHasSong(const LIST_DATA* pSong) {
  return pSong && QueuedSongs.count(pSong) ? TRUE : FALSE;
}

void SLDeleteAll(void) {
  ulSLMoves++;
  LIST_DATA* pSong = rootSong;
  while (pSong) {
    LIST_DATA* pNext = pSong->Next;
    FreeNode(pSong);
    pSong = pNext;
  }
  rootSong = lastSong = nullptr;
  SongById.clear();
  QueuedSongs.clear();
  TellView(QVM_REMOVEALL, nullptr, nullptr);
}

// Songs borrow their player's name. The setup page may rename or remove a
// player while songs still show it, so the names are kept here, once each,
// for the life of the program.
static PCSZ KeepPlayerName(PCSZ pszName) {
  static std::set<std::string> Names;
  return Names.emplace(pszName).first->c_str();
}

// True when one whole entry of the list ("*.MP3;*.MP2;") is "*" followed by
// the extension (with its dot), in any ASCII case: "*.MP3" claims neither
// "x.mp" nor "x.mp3x", and a hand-edited "*.mp3" still claims "x.MP3".
static bool ListHoldsExtension(PCSZ pszList, PCSZ pszExt, size_t cchExt) {
  for (PCSZ pszEntry = pszList; *pszEntry;) {
    PCSZ pszEnd = strchr(pszEntry, ';');
    size_t cchEntry = pszEnd ? static_cast<size_t>(pszEnd - pszEntry) : strlen(pszEntry);
    if (cchEntry == cchExt + 1 && pszEntry[0] == '*') {
      size_t i = 0;
      while (i < cchExt && AsciiUpper(pszEntry[1 + i]) == AsciiUpper(pszExt[i])) i++;
      if (i == cchExt) return true;
    }
    if (!pszEnd) break;
    pszEntry = pszEnd + 1;
  }
  return false;
}

PROG_DATA* FindPlayer(PCSZ pszFile) {
  PCSZ pszName = FNOnly(pszFile);
  PCSZ pszDot = strrchr(pszName, '.');
  if (!pszDot) return nullptr;
  size_t cchExt = strlen(pszDot);
  for (PROG_DATA* pProg = PlayersInfo; pProg; pProg = pProg->next)
    if (pProg->pszExtentions && ListHoldsExtension(pProg->pszExtentions, pszDot, cchExt))
      return pProg;
  return nullptr;
}

void RefreshSong(LIST_DATA* pSong) {
  const PROG_DATA* pProg = FindPlayer(pSong->pszFile);
  pSong->pszPlayer =
      const_cast<PSZ>(pProg && pProg->pszPlayer ? KeepPlayerName(pProg->pszPlayer) : szNoPlayer);
}

void RefreshList(LIST_DATA* List) {
  for (; List; List = List->Next) RefreshSong(List);
}

PCSZ FNOnly(PCSZ pszPath) {
  PCSZ p = pszPath + strlen(pszPath);
  while (p > pszPath && p[-1] != '\\') p--;
  return p;
}

PSZ FNOnly(PSZ pszPath) {
  return const_cast<PSZ>(FNOnly(static_cast<PCSZ>(pszPath)));
}

ULONG isSongList(PCSZ pszFileName) {
  static const CHAR szExt[] = ".twl";
  size_t len = strlen(pszFileName);
  if (len < 4) return 0;
  PCSZ p = pszFileName + len - 4;
  for (int i = 0; i < 4; i++) {
    if (AsciiUpper(p[i]) != AsciiUpper(szExt[i])) return 0;
  }
  return 1;
}
