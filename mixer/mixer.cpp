// The Mixer button: brings the running mixer to the front when its title is
// in the window list, otherwise starts the configured mixer as a session of
// its own that the program never watches.
#include "mixer/mixer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/settings.h"

PID pidMixer = 0;

static const char szMixerTitle[] = "Tunewell--Mixer";

PSWBLOCK QuerySwitchList(HAB hab) {
  ULONG ulTasks = WinQuerySwitchList(hab, NULL, 0);
  ULONG cbTasks = ulTasks * sizeof(SWENTRY) + sizeof(ULONG);
  PSWBLOCK pswb = static_cast<PSWBLOCK>(calloc(1, cbTasks));
  // The list may change between the two calls: cswentry says how many
  // entries the second one wrote.
  if (pswb) WinQuerySwitchList(hab, pswb, cbTasks);
  return pswb;
}

// The window whose window-list title is exactly pszTask, nearest the end of
// the list, or 0.
static HWND FindMixerWindow(HAB hab, PCSZ pszTask) {
  HWND hwnd = NULLHANDLE;
  PSWBLOCK pswb = QuerySwitchList(hab);
  if (!pswb) return NULLHANDLE;
  for (ULONG i = pswb->cswentry; i-- > 0;) {
    if (strcmp(pswb->aswentry[i].swctl.szSwtitle, pszTask) == 0) {
      hwnd = pswb->aswentry[i].swctl.hwnd;
      break;
    }
  }
  free(pswb);
  return hwnd;
}

void HandleMixer(HWND hwnd) {
  HWND hwndMixerSession = NULLHANDLE;
  if (GenOptions.pszMixerTask && GenOptions.pszMixerTask[0]) {
    hwndMixerSession = FindMixerWindow(WinQueryAnchorBlock(hwnd), GenOptions.pszMixerTask);
    if (hwndMixerSession) WinSetFocus(HWND_DESKTOP, hwndMixerSession);
  }
  if (hwndMixerSession) return;

  static CHAR szLoadError[100];
  STARTDATA sdMixer;
  memset(&sdMixer, 0, sizeof sdMixer);
  sdMixer.Length = sizeof sdMixer;
  sdMixer.Related = SSF_RELATED_INDEPENDENT;
  sdMixer.FgBg = SSF_FGBG_BACK;
  sdMixer.TraceOpt = SSF_TRACEOPT_NONE;
  sdMixer.PgmTitle = const_cast<PSZ>(szMixerTitle);
  sdMixer.PgmName = GenOptions.pszMixerExe;
  sdMixer.PgmInputs = reinterpret_cast<PBYTE>(const_cast<char*>(""));
  sdMixer.InheritOpt = SSF_INHERTOPT_PARENT;
  sdMixer.SessionType = SSF_TYPE_DEFAULT;
  sdMixer.PgmControl = SSF_CONTROL_VISIBLE;
  sdMixer.ObjectBuffer = szLoadError;
  sdMixer.ObjectBuffLen = sizeof szLoadError;

  ULONG pidMixSession = 0;
  APIRET rc = DosStartSession(&sdMixer, &pidMixSession, &pidMixer);
  if (rc != NO_ERROR) {
    CHAR szMsg[66];
    snprintf(szMsg, sizeof szMsg, "Error starting Mixer process!\nDosStartSession returned %d",
             static_cast<int>(rc));
    WinMessageBox(HWND_DESKTOP, hwnd, szMsg, "Tunewell: Error!", 0, MB_OK | MB_MOVEABLE);
  }
}
