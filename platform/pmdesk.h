// Desktop services: the media controls of the Linux desktop (media keys, the
// desktop's media widget, playerctl, phone remotes), the names that screen
// readers and tooltips give to windows, and the screens the desktop spans.
//
// The program tells the media controls what it knows (play state, current
// song, elapsed time, loop option); requests from the desktop come back as
// the window messages the program named in its MEDIASETUP. All calls belong
// to the thread that owns the control window. Where the desktop offers no
// such service (no session bus, a build without a toolkit) the calls do
// nothing and WinMediaOpen returns FALSE.
#pragma once

#include "platform/bsedos.h"
#include "platform/pmdef.h"

// One message the layer sends to the window given to WinMediaOpen.
typedef struct _MEDIAMSG {
  ULONG msg;  // 0: the request is refused
  MPARAM mp1;
  MPARAM mp2;
} MEDIAMSG;

typedef struct _MEDIASETUP {
  PCSZ pszName;          // the player's bus name part: "tunewell"
  PCSZ pszIdentity;      // shown to the user: "Tunewell"
  PCSZ pszDesktopEntry;  // the .desktop file's name without its extension
  PCSZ pszMimeTypes;     // the desktop entry's types, separated by ';'
  MEDIAMSG msgPlay;      // each sent when the desktop asks for it
  MEDIAMSG msgStop;
  MEDIAMSG msgNext;
  MEDIAMSG msgPrevious;
  MEDIAMSG msgRaise;
  MEDIAMSG msgQuit;
  MEDIAMSG msgOpen;  // mp1 becomes the file string ("\"C:\dir\song.mp3") for the call
  MEDIAMSG msgLoop;  // mp1 becomes the new loop option, 0 or 1
} MEDIASETUP;

typedef struct _MEDIASTATE {
  BOOL fPlaying;
  BOOL fCanPlay;
  BOOL fCanNext;
  BOOL fCanPrevious;
  BOOL fLooping;
  ULONG_PTR idSong;  // stands for the current song while it lives; 0: none
  PCSZ pszFile;      // its path in drive form
  PCSZ pszTitle;     // its name as the display shows it
  PCSZ pszPlayer;    // the player program's name, or null
} MEDIASTATE;

// Offers the media controls for the window hwnd: requests become the
// messages of *pSetup, sent to hwnd while it is enabled (Raise at any time).
// FALSE when no desktop service could be reached; the program goes on.
BOOL WinMediaOpen(HWND hwnd, const MEDIASETUP* pSetup);
// The state shown to the desktop; the strings are copied. Changes are
// announced to the desktop's listeners. Ignored while the controls are not
// open: report the state again after WinMediaOpen.
void WinMediaSetState(const MEDIASTATE* pState);
// The elapsed time of the current song, in seconds (negative: none).
void WinMediaSetPosition(LONG lSeconds);
// Withdraws the media controls (the desktop no longer lists the player).
void WinMediaClose(void);

// Gives a control the name that screen readers read for it; the same text
// shows as its tooltip. A null name takes both away. FALSE for a window
// that does not exist.
BOOL WinSetAccessibleName(HWND hwnd, PCSZ pszName);
// The longer description a screen reader offers for a window (the texts a
// display shows, say). It follows each call.
BOOL WinSetAccessibleDesc(HWND hwnd, PCSZ pszDesc);

// The screen (monitor) that shows most of *prclWindow, in desktop
// coordinates; where no screen shows any of it (a screen that is gone, a gap
// between screens of different sizes), the nearest one. A desktop of one
// screen answers 0, 0, SV_CXSCREEN, SV_CYSCREEN.
BOOL WinQueryScreenRect(PRECTL prclWindow, PRECTL prclScreen);
