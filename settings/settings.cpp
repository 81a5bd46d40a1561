// The three settings globals and their defaults.
#include "settings/settings.h"

#include <cstdlib>
#include <cstring>

// Holds the settings and owns their strings on the heap: each one is replaced through
// SetOptionString, and pszDefaultPath stays null until SetDefaultOptions runs.
GEN_OPTIONS GenOptions = {1, 1, 1, 1, 0, 0, 1, 0, 1, nullptr, nullptr, nullptr};
PROG_DATA* PlayersInfo = nullptr;
SWP swpWinPos = {};

void SetOptionString(PSZ* ppsz, PCSZ pszNew) {
  // The old text is freed before the copy, so pszNew must not point into it, and *ppsz must be
  // null or come from malloc.
  free(*ppsz);
  *ppsz = nullptr;
  if (pszNew) {
    size_t len = strlen(pszNew);
    *ppsz = static_cast<PSZ>(malloc(len + 1));
    if (*ppsz) memcpy(*ppsz, pszNew, len + 1);  // out of memory: the field stays unset
  }
}

void SetDefaultOptions(void) {
  GenOptions.fNewAction = 1;
  GenOptions.fAutoPlay = 1;
  GenOptions.fConfirmDel = 1;
  GenOptions.fBMP_BG = 1;
  GenOptions.fMiniView = 0;
  GenOptions.fMinimized = 0;
  GenOptions.fScrollingText = 1;
  GenOptions.fQueueLooping = 0;
  GenOptions.fAutoClearQue = 1;
  SetOptionString(&GenOptions.pszMixerExe, nullptr);
  SetOptionString(&GenOptions.pszMixerTask, nullptr);
  SetOptionString(&GenOptions.pszDefaultPath, "C:\\");
}

void FreePlayers(void) {
  while (PlayersInfo) {
    // The link is read first because the node holding it is freed below; szParams lies inside the
    // node.
    PROG_DATA* pNext = PlayersInfo->next;
    free(PlayersInfo->pszPlayer);
    free(PlayersInfo->pszPath);
    free(PlayersInfo->pszExtentions);
    free(PlayersInfo);
    PlayersInfo = pNext;
  }
}
