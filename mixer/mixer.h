// The external mixer: starting it or bringing it to the front, and the
// window-list picker that takes its title from the desktop's window list.
#pragma once

#include "platform/os2.h"

// The Mixer button of the control window hwnd: raises the window whose
// window-list title is GenOptions.pszMixerTask, or starts
// GenOptions.pszMixerExe in the background (a failure is shown over hwnd).
void HandleMixer(HWND hwnd);

// Dialog procedure of the window-list picker (dialog DLG_WINDOWLIST): the
// chosen title goes to GenOptions.pszMixerTask. Open it modally with
// WinDlgBox(HWND_DESKTOP, owner, fnTaskList, 0, DLG_WINDOWLIST, 0).
MRESULT EXPENTRY fnTaskList(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// A snapshot of the window list (count and entries), or null; free() it.
PSWBLOCK QuerySwitchList(HAB hab);

// Process id of the last mixer started (read nowhere else).
extern PID pidMixer;
