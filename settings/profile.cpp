// Reading and writing the settings profile. The application "Tunewell" holds
// the general options and "WinPos"; "Prog1", "Prog2" ... hold the players in
// list order, with no gaps. Flags are 4 bytes, least significant byte first.
#include "settings/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/settings.h"

HINI hINIFile = NULLHANDLE;

static const char szApp[] = "Tunewell";

static void PutULong(BYTE* pb, ULONG ul) {
  for (int i = 0; i < 4; ++i) pb[i] = static_cast<BYTE>(ul >> (8 * i));
}

static ULONG GetULong(const BYTE* pb) {
  return static_cast<ULONG>(pb[0]) | static_cast<ULONG>(pb[1]) << 8 |
         static_cast<ULONG>(pb[2]) << 16 | static_cast<ULONG>(pb[3]) << 24;
}

// A 4-byte value; an absent key leaves *pul as it is.
static void QueryINIULong(PCSZ pszSection, PCSZ pszKey, ULONG* pul) {
  BYTE ab[4];
  ULONG cb = sizeof ab;
  PutULong(ab, *pul);
  PrfQueryProfileData(hINIFile, pszSection, pszKey, ab, &cb);
  *pul = GetULong(ab);
}

static void WriteINIULong(PCSZ pszSection, PCSZ pszKey, ULONG ul) {
  BYTE ab[4];
  PutULong(ab, ul);
  PrfWriteProfileData(hINIFile, pszSection, pszKey, ab, sizeof ab);
}

// The whole text of a string value ("" when absent): the buffer is sized
// from the stored value, so long mixer entries come back whole.
static std::string QueryINIString(PCSZ pszSection, PCSZ pszKey) {
  ULONG cb = 0;
  if (!PrfQueryProfileSize(hINIFile, pszSection, pszKey, &cb)) cb = 0;
  std::string strText(cb + 1, '\0');
  PrfQueryProfileString(hINIFile, pszSection, pszKey, "", strText.data(), cb + 1);
  strText.resize(strlen(strText.c_str()));
  return strText;
}

// Heap copy of pszText, or null for an empty text.
static void SetNonEmpty(PSZ* ppsz, PCSZ pszText) {
  SetOptionString(ppsz, *pszText ? pszText : nullptr);
}

// Copies at most cbMax - 1 bytes, never cutting a UTF-8 character in two.
static void CopyCut(PSZ pszDest, PCSZ pszSrc, size_t cbMax) {
  size_t cb = strlen(pszSrc);
  if (cb > cbMax - 1) {
    cb = cbMax - 1;
    while (cb > 0 && (static_cast<UCHAR>(pszSrc[cb]) & 0xC0) == 0x80) --cb;
  }
  memcpy(pszDest, pszSrc, cb);
  pszDest[cb] = '\0';
}

void LoadINI(HAB hab) {
  char szSection[16];
  BYTE abWinPos[36];
  ULONG cb;
  std::string strText;

  SetDefaultOptions();
  FreePlayers();
  swpWinPos = SWP{};

  if (hINIFile) PrfCloseProfile(hINIFile);
  hINIFile = PrfOpenProfile(hab, "Tunewell.INI");

  memset(abWinPos, 0, sizeof abWinPos);
  cb = sizeof abWinPos;
  PrfQueryProfileData(hINIFile, szApp, "WinPos", abWinPos, &cb);
  swpWinPos.fl = GetULong(abWinPos + 0);
  swpWinPos.cy = static_cast<LONG>(GetULong(abWinPos + 4));
  swpWinPos.cx = static_cast<LONG>(GetULong(abWinPos + 8));
  swpWinPos.y = static_cast<LONG>(GetULong(abWinPos + 12));
  swpWinPos.x = static_cast<LONG>(GetULong(abWinPos + 16));
  swpWinPos.hwndInsertBehind = GetULong(abWinPos + 20);
  swpWinPos.hwnd = GetULong(abWinPos + 24);
  swpWinPos.ulReserved1 = GetULong(abWinPos + 28);
  swpWinPos.ulReserved2 = GetULong(abWinPos + 32);

  SetNonEmpty(&GenOptions.pszMixerExe, QueryINIString(szApp, "ExtMixer").c_str());
  SetNonEmpty(&GenOptions.pszMixerTask, QueryINIString(szApp, "ExtMixerTask").c_str());
  strText = QueryINIString(szApp, "DefaultPath");
  SetOptionString(&GenOptions.pszDefaultPath, strText.empty() ? "C:\\" : strText.c_str());

  QueryINIULong(szApp, "NewAction", &GenOptions.fNewAction);
  QueryINIULong(szApp, "AutoPlay", &GenOptions.fAutoPlay);
  QueryINIULong(szApp, "ConfirmDel", &GenOptions.fConfirmDel);
  QueryINIULong(szApp, "BMP_BackGround", &GenOptions.fBMP_BG);
  QueryINIULong(szApp, "MiniView", &GenOptions.fMiniView);
  QueryINIULong(szApp, "ScrollingText", &GenOptions.fScrollingText);
  QueryINIULong(szApp, "QueueLooping", &GenOptions.fQueueLooping);
  QueryINIULong(szApp, "AutoClearQueue", &GenOptions.fAutoClearQue);
  QueryINIULong(szApp, "Minimized", &GenOptions.fMinimized);

  // Players, from "Prog1" up to the first section without a program name.
  // Keys missing from a section read as empty texts and zero flags.
  PROG_DATA** ppLast = &PlayersInfo;
  for (int n = 1;; ++n) {
    snprintf(szSection, sizeof szSection, "Prog%d", n);
    strText = QueryINIString(szSection, "Program");
    if (strText.empty()) break;
    PROG_DATA* pProg = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
    if (!pProg) break;  // out of memory: the players read so far stay
    // A text that finds no memory stays null, which every reader allows.
    SetOptionString(&pProg->pszPlayer, strText.c_str());
    SetOptionString(&pProg->pszPath, QueryINIString(szSection, "Path").c_str());
    CopyCut(pProg->szParams, QueryINIString(szSection, "Params").c_str(), sizeof pProg->szParams);
    QueryINIULong(szSection, "StartMinimized", &pProg->fStrMin);
    QueryINIULong(szSection, "DOSProgram", &pProg->fDOSProg);
    SetOptionString(&pProg->pszExtentions, QueryINIString(szSection, "Extentions").c_str());
    *ppLast = pProg;
    ppLast = &pProg->next;
  }
}

void SaveINI(void) {
  char szSection[16];
  ULONG ulSize = 0;

  PrfWriteProfileString(hINIFile, szApp, "ExtMixer", GenOptions.pszMixerExe);
  PrfWriteProfileString(hINIFile, szApp, "ExtMixerTask", GenOptions.pszMixerTask);
  PrfWriteProfileString(hINIFile, szApp, "DefaultPath", GenOptions.pszDefaultPath);
  WriteINIULong(szApp, "NewAction", GenOptions.fNewAction);
  WriteINIULong(szApp, "AutoPlay", GenOptions.fAutoPlay);
  WriteINIULong(szApp, "ConfirmDel", GenOptions.fConfirmDel);
  WriteINIULong(szApp, "Minimized", GenOptions.fMinimized);
  WriteINIULong(szApp, "MiniView", GenOptions.fMiniView);
  WriteINIULong(szApp, "ScrollingText", GenOptions.fScrollingText);
  WriteINIULong(szApp, "QueueLooping", GenOptions.fQueueLooping);
  WriteINIULong(szApp, "AutoClearQueue", GenOptions.fAutoClearQue);
  WriteINIULong(szApp, "BMP_BackGround", GenOptions.fBMP_BG);

  // Estimate the player sections in the file from the size of the list of
  // application names: the main name with its zero byte, the final zero byte
  // and at least 6 bytes per "Prog%d" name, so the estimate is never too
  // low. Asked after the main application is written, so that its name is
  // surely part of the list.
  PrfQueryProfileSize(hINIFile, nullptr, nullptr, &ulSize);
  long long N = (static_cast<long long>(ulSize) - static_cast<long long>(strlen(szApp) + 2)) / 6;

  PROG_DATA* pProg = PlayersInfo;
  if (N <= 0 && !pProg) return;
  int n = 1;
  do {
    snprintf(szSection, sizeof szSection, "Prog%d", n);
    if (pProg) {
      PrfWriteProfileString(hINIFile, szSection, "Program", pProg->pszPlayer);
      PrfWriteProfileString(hINIFile, szSection, "Path", pProg->pszPath);
      PrfWriteProfileString(hINIFile, szSection, "Params", pProg->szParams);
      WriteINIULong(szSection, "StartMinimized", pProg->fStrMin);
      WriteINIULong(szSection, "DOSProgram", pProg->fDOSProg);
      if (pProg->pszExtentions)
        PrfWriteProfileString(hINIFile, szSection, "Extentions", pProg->pszExtentions);
      pProg = pProg->next;
    } else {
      PrfWriteProfileData(hINIFile, szSection, nullptr, nullptr, 0);  // a stale section
    }
    ++n;
    --N;
  } while (N > 0 || pProg);
}
