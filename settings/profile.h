// The settings profile "Tunewell.INI": LoadINI fills the settings from it at
// start and keeps it open in hINIFile; SaveINI writes the general options and
// the whole player list back ("WinPos" is written by the control window).
#pragma once

#include "platform/os2.h"

extern HINI hINIFile;

void LoadINI(HAB hab);  // hab: the calling thread's anchor block
void SaveINI(void);
