// The program's resources, registered with the layer by id: bitmaps, pointers
// and icons as XPM text (embedded at build time), dialog and menu templates
// as tables. The program's resources/ library registers them at start-up.
#pragma once

#include <cstddef>

#include "platform/pmdef.h"

typedef struct _TWBITMAPRES {
  ULONG id;
  const char* const* xpm;  // XPM image, one string per line
} TWBITMAPRES;

// Registers a table of bitmaps (also used for pointers and icons: an id
// found in the pointer table is a pointer). Tables live for the process.
void TwRegisterBitmaps(const TWBITMAPRES* table, size_t count);
void TwRegisterPointers(const TWBITMAPRES* table, size_t count);
// The XPM of a registered bitmap or pointer, or null.
const char* const* TwFindBitmap(ULONG id);
const char* const* TwFindPointer(ULONG id);

// A name of a private message (WM_USER and up) for the trace. A private
// number means something only to its receiver, so a name may be given for
// the receiver's window id alone; idReceiver 0 names it for every receiver
// without a name of its own.
typedef struct _TWMSGNAME {
  ULONG msg;
  ULONG idReceiver;
  PCSZ pszName;
} TWMSGNAME;
void TwRegisterMessageNames(const TWMSGNAME* table, size_t count);

// A dialog template: the frame and its items, positions and sizes in dialog
// units (origin at the lower left of the parent, y upwards).
typedef struct _TWDLGITEM {
  PCSZ pszClass;  // WC_BUTTON ... or a registered class name
  PCSZ pszText;   // "#9001" names a bitmap for BS_BITMAP buttons and SS_BITMAP
  ULONG id;
  LONG x, y, cx, cy;
  ULONG flStyle;
  PCSZ pszFont = nullptr;    // presentation font ("8.Helv"), or null
  PVOID pCtlData = nullptr;  // WM_CREATE's control data
  LONG lForeColor = -1;      // PP_FOREGROUNDCOLOR as 0x00RRGGBB; -1: none
} TWDLGITEM;

typedef struct _TWDLGTEMPLATE {
  ULONG id;
  PCSZ pszTitle;
  LONG x, y, cx, cy;
  ULONG flStyle;  // WS_* | FS_*
  ULONG flFrame;  // FCF_*
  const TWDLGITEM* items;
  size_t cItems;
  ULONG idFocus = 0;       // item that gets the focus; 0: none
  PCSZ pszFont = nullptr;  // the dialog's presentation font, or null
} TWDLGTEMPLATE;

// A menu template: items in order; an item of level n + 1 belongs to the
// submenu of the nearest item of level n above it (which has MIS_SUBMENU).
typedef struct _TWMENUITEM {
  int level;
  ULONG id;
  PCSZ pszText;            // null for separators
  USHORT afStyle;          // MIS_*
  USHORT afAttribute = 0;  // MIA_*
} TWMENUITEM;

typedef struct _TWMENUTEMPLATE {
  ULONG id;
  const TWMENUITEM* items;
  size_t cItems;
} TWMENUTEMPLATE;

void TwRegisterDialogs(const TWDLGTEMPLATE* table, size_t count);
void TwRegisterMenus(const TWMENUTEMPLATE* table, size_t count);
const TWDLGTEMPLATE* TwFindDialog(ULONG id);
const TWMENUTEMPLATE* TwFindMenu(ULONG id);

// Runs a registration at start-up, from a file of the resources library:
//   TW_RESOURCES(RegisterMine) { TwRegisterBitmaps(...); }
#define TW_RESOURCES(name)      \
  static void name();           \
  namespace {                   \
  struct name##_runner {        \
    name##_runner() { name(); } \
  } name##_instance;            \
  }                             \
  static void name()
