// Dialogs from the program's templates, dialog items, and presentation
// parameters (fonts and colours of a window and its children).
//
// A dialog is a WC_FRAME window whose procedure is the dialog procedure; its
// items are child windows created from the template in template order.
// Positions and sizes in templates are dialog units (see WinMapDlgPoints).
#pragma once

#include "platform/pmdef.h"

// Loads dialog idDlg (modeless): creates it, sends WM_INITDLG (mp1 the item
// that will get the focus, mp2 pCreateParams) and shows it when the template
// says WS_VISIBLE. hmod is ignored: the program has one set of resources.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
// Loads the dialog and runs it modally (the owner is disabled meanwhile)
// until WinDismissDlg; returns what WinDismissDlg was given and destroys it.
// DID_ERROR when the template does not exist.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
// Runs a loaded dialog modally; returns its result (the dialog stays).
ULONG WinProcessDlg(HWND hwndDlg);
// Ends the dialog with ulResult: hides it and ends WinProcessDlg/WinDlgBox.
BOOL WinDismissDlg(HWND hwndDlg, ULONG ulResult);
// Default processing: WM_COMMAND dismisses the dialog with the command's id,
// WM_CLOSE (the system menu's Close) and the Escape key become WM_COMMAND
// DID_CANCEL; the rest goes to the frame's own procedure.
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
// Copies at most cchBufferMax - 1 bytes and a zero; returns the bytes copied.
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
LONG WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem);

// Dialog units to pixels (fCalcWindowCoords TRUE) or back (FALSE). A dialog
// unit is a quarter of the default dialog font's average character width
// across and an eighth of its height up.
BOOL WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords);

// ---- Presentation parameters ------------------------------------------------------
#define PP_FOREGROUNDCOLOR 1L  // ULONG RGB value 0x00RRGGBB
#define PP_FOREGROUNDCOLORINDEX 2L
#define PP_BACKGROUNDCOLOR 3L  // ULONG RGB value 0x00RRGGBB
#define PP_BACKGROUNDCOLORINDEX 4L
#define PP_FONTNAMESIZE 15L  // "8.Helv": point size, a dot, the face name

#define QPF_NOINHERIT 0x0001  // only the window's own value, not its parents'
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004

// Sent to a window (mp1 the parameter's id) after one of its presentation
// parameters changed.
#define WM_PRESPARAMCHANGED 0x001E

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);
// Looks for id1, then id2 (0: none), on the window and then its parents
// unless QPF_NOINHERIT; copies the value and returns its size, 0 if absent.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                        ULONG fs);

// ---- Help ---------------------------------------------------------------------------------
// The program creates no help instance; associating one with 0 releases
// nothing and succeeds.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
