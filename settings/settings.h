// The settings every subsystem reads: the general options, the player list
// and the control window's saved position. Changed in place, no working copy.
#pragma once

#include "platform/os2.h"

typedef struct stGEN_OPTIONS {
  ULONG fNewAction;  // 0 "No Queuing", 1 "Append to Queue", 2 "Insert into Queue"
  BOOL fAutoPlay;
  BOOL fConfirmDel;
  BOOL fBMP_BG;
  BOOL fMiniView;
  BOOL fMinimized;
  BOOL fScrollingText;
  BOOL fQueueLooping;
  BOOL fAutoClearQue;
  PSZ pszMixerExe;     // null or empty: no mixer configured
  PSZ pszMixerTask;    // window-list title of the running mixer
  PSZ pszDefaultPath;  // "C:\" form, with a trailing backslash
} GEN_OPTIONS, *PGEN_OPTIONS;

typedef struct stPROG_DATA {
  PSZ pszPlayer;       // executable's file name, also the display name
  PSZ pszPath;         // its directory, no trailing backslash ("D:" for a root)
  CHAR szParams[256];  // parameter template; "%f"/"%F" stands for the song
  ULONG fStrMin;       // 0: the session starts minimized
  ULONG fDOSProg;
  PSZ pszExtentions;  // "*.MP3;*.MP2;" ...
  struct stPROG_DATA* next;
} PROG_DATA, *PPROG_DATA;

extern GEN_OPTIONS GenOptions;
extern PROG_DATA* PlayersInfo;
extern SWP swpWinPos;

// Puts the defaults back (the profile reader starts from them).
void SetDefaultOptions(void);
// Frees the player list (every node and its strings); PlayersInfo is null
// afterwards.
void FreePlayers(void);
// Replaces a heap string owned by the settings with a copy of pszNew (null
// stays null; so does a copy that cannot be allocated).
void SetOptionString(PSZ* ppsz, PCSZ pszNew);
