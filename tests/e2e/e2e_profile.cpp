// Writes "Tunewell.INI" in the current directory for an end-to-end run:
//   tw_e2e_profile AUTOPLAY NEWACTION DEFAULT_DIR PLAYER_DIR [PLAYER PARAMS EXTENSIONS]...
// Directories are host paths; the profile gets them in drive form. Every
// player lives in PLAYER_DIR; each is one group of three words, in the order
// of the player list.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/paths.h"
#include "platform/os2.h"
#include "platform/pmprf.h"
#include "settings/profile.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 5) % 3 != 0) {
    fprintf(stderr,
            "usage: %s AUTOPLAY NEWACTION DEFAULT_DIR PLAYER_DIR [PLAYER PARAMS EXTENSIONS]...\n",
            argv[0]);
    return 2;
  }
  SetDefaultOptions();
  GenOptions.fAutoPlay = atoi(argv[1]) != 0;
  GenOptions.fNewAction = static_cast<ULONG>(atoi(argv[2]));
  std::string dir = tw::dos::HostToDrive(argv[3]);
  if (dir.back() != '\\') dir += '\\';
  SetOptionString(&GenOptions.pszDefaultPath, dir.c_str());
  // The mixer: TW_E2E_MIXER its host path, TW_E2E_MIXER_TASK its title.
  if (const char* exe = getenv("TW_E2E_MIXER"))
    SetOptionString(&GenOptions.pszMixerExe, tw::dos::HostToDrive(exe).c_str());
  if (const char* task = getenv("TW_E2E_MIXER_TASK"))
    SetOptionString(&GenOptions.pszMixerTask, task);

  PROG_DATA** ppLast = &PlayersInfo;
  std::string players = tw::dos::HostToDrive(argv[4]);
  for (int i = 5; i + 2 < argc; i += 3) {
    auto* pProg = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
    SetOptionString(&pProg->pszPlayer, argv[i]);
    SetOptionString(&pProg->pszPath, players.c_str());
    snprintf(pProg->szParams, sizeof pProg->szParams, "%s", argv[i + 1]);
    pProg->fStrMin = 1;
    SetOptionString(&pProg->pszExtentions, argv[i + 2]);
    *ppLast = pProg;
    ppLast = &pProg->next;
  }

  hINIFile = PrfOpenProfile(NULLHANDLE, "Tunewell.INI");
  if (hINIFile == NULLHANDLE) {
    fprintf(stderr, "%s: cannot open Tunewell.INI\n", argv[0]);
    return 1;
  }
  SaveINI();
  PrfCloseProfile(hINIFile);
  hINIFile = NULLHANDLE;
  FreePlayers();
  SetDefaultOptions();
  return 0;
}
