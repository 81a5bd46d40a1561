// Menus: windows of class WC_MENU loaded from the program's menu tables,
// with submenus, separators, check marks and disabled items, shown as popup
// menus. The chosen item posts WM_COMMAND (CMDSRC_MENU) to the menu's owner;
// WM_MENUEND (mp1 the menu's id, mp2 the menu) is sent to it when the menu
// closes, chosen or not.
#pragma once

#include "platform/pmdef.h"

// ---- Item styles and attributes --------------------------------------------------
#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_SUBMENU 0x0010
#define MIS_SYSCOMMAND 0x0040
#define MIS_HELP 0x0080
#define MIS_STATIC 0x0100
#define MIS_BREAK 0x0400

#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000

#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_MEMERROR (-1)
#define MIT_ERROR (-1)
#define MID_NONE MIT_NONE
#define MID_ERROR (-1)

typedef struct _MENUITEM {
  SHORT iPosition;
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  HWND hwndSubMenu;
  ULONG hItem;
} MENUITEM, *PMENUITEM;

// ---- Menu messages ---------------------------------------------------------------------
#define MM_INSERTITEM 0x0180  // mp1 PMENUITEM, mp2 text; returns the position
#define MM_DELETEITEM 0x0181  // mp1 MPFROM2SHORT(id, fIncludeSubmenus)
#define MM_QUERYITEM 0x0182   // mp1 MPFROM2SHORT(id, fIncludeSubmenus), mp2 PMENUITEM
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_REMOVEITEM 0x0188
#define MM_QUERYITEMTEXT 0x018B  // mp1 MPFROM2SHORT(id, cchMax), mp2 buffer
#define MM_QUERYITEMTEXTLENGTH 0x018C
#define MM_SETITEMTEXT 0x018E  // mp1 id, mp2 text
#define MM_ITEMPOSITIONFROMID 0x018F
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191  // mp1 MPFROM2SHORT(id, fIncludeSubmenus), mp2 mask
#define MM_SETITEMATTR \
  0x0192  // mp1 MPFROM2SHORT(id, fIncludeSubmenus), mp2 MPFROM2SHORT(mask, data)
#define MM_ISITEMVALID 0x0193

// ---- Loading and showing -------------------------------------------------------------------
// Creates the menu idMenu of the program's tables as a child of hwndFrame
// (HWND_OBJECT for a popup menu); 0 when there is no such table.
HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);

#define PU_POSITIONONITEM 0x0001
#define PU_HCONSTRAIN 0x0002
#define PU_VCONSTRAIN 0x0004
#define PU_NONE 0x0000
#define PU_MOUSEBUTTON1DOWN 0x0008
#define PU_MOUSEBUTTON2DOWN 0x0010
#define PU_MOUSEBUTTON3DOWN 0x0018
#define PU_SELECTITEM 0x0020
#define PU_MOUSEBUTTON1 0x0040
#define PU_MOUSEBUTTON2 0x0080
#define PU_MOUSEBUTTON3 0x0100
#define PU_KEYBOARD 0x0200

// Shows hwndMenu at (x, y) of hwndParent and tracks it until it closes; the
// messages go to hwndOwner. PU_HCONSTRAIN/PU_VCONSTRAIN keep it on the screen.
// Runs a nested message loop while the menu is up.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                  ULONG fs);
