// The standard file dialog: WinFileDlg shows an open or save-as dialog, modal
// to its owner, while the program's other windows go on receiving messages.
#pragma once

#include "platform/pmwin.h"

#define CCHMAXPATH 260

// FILEDLG.fl
#define FDS_CENTER 0x00000001  // centred on the owner
#define FDS_OPEN_DIALOG 0x00000100
#define FDS_SAVEAS_DIALOG 0x00000200
#define FDS_MULTIPLESEL 0x00000400  // several files may be chosen (open only)
// The layer's own: an open dialog offers "Choose Folder" as well, which ends
// it with the folder shown (or the one selected in it) as the choice.
#define FDS_FOLDER_OK 0x00010000

typedef PSZ APSZ[1];
typedef APSZ* PAPSZ;

typedef struct _FILEDLG {
  ULONG cbSize;  // informational; every field below is read
  ULONG fl;      // FDS_*
  ULONG ulUser;
  LONG lReturn;      // out: DID_OK or DID_CANCEL
  LONG lSRC;         // out: 0, or why the dialog could not be shown
  PSZ pszTitle;      // null: "Open" or "Save As"
  PSZ pszOKButton;   // null: the dialog's own text
  PFNWP pfnDlgProc;  // not called: the dialog is not customised
  PSZ pszIType;
  PAPSZ papszITypeList;
  PSZ pszIDrive;
  PAPSZ papszIDriveList;
  HMODULE hMod;
  // In: a ';'-separated list of patterns ("*.TWL;*.MP3", matched in any case)
  // or an initial file name, either optionally after a directory in drive
  // form. Out: the full path in drive form of the (first) chosen file, or ""
  // when that path does not fit; the table then holds it.
  CHAR szFullFile[CCHMAXPATH];
  // Out: every chosen path in drive form, in the order chosen, when the
  // dialog allows several files or a chosen path does not fit szFullFile;
  // otherwise null. Released with WinFreeFileDlgList.
  PAPSZ papszFQFilename;
  ULONG ulFQFCount;
  USHORT usDlgId;
  SHORT x;
  SHORT y;
  SHORT sEAType;
  // The layer's own: a filter of any length, taken instead of the patterns
  // in szFullFile when not null (a long filter does not fit the field).
  PCSZ pszIFilter;
} FILEDLG, *PFILEDLG;

// The dialog starts in the directory szFullFile names, else in the process's
// current drive and directory. Returns a non-zero handle when the dialog was
// shown (lReturn then says how it ended), 0 when it could not be.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);
BOOL WinFreeFileDlgList(PAPSZ papszFQFilename);
