// Stand-in until the session runner lands: the thread only frees its argument.
#include "queue/newsong.h"

#include <cstdlib>
#include <cstring>

std::atomic<ULONG> pidSession{0};
std::atomic<ULONG> ulStopTicket{0};

SESSION_START* MakeSessionStart(ULONG ulTicket, PCSZ pszFile) {
  size_t len = strlen(pszFile);
  auto* p = static_cast<SESSION_START*>(malloc(sizeof(SESSION_START) + len));
  p->ulTicket = ulTicket;
  memcpy(p->szFile, pszFile, len + 1);
  return p;
}

void NewSong(ULONG_PTR pStart) { free(reinterpret_cast<void*>(pStart)); }
