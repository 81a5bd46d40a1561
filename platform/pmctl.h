// Standard controls: buttons, static texts and bitmaps, entry fields and list
// boxes, with their styles, messages and the notifications they send their
// owner (WM_CONTROL with MPFROM2SHORT(id, code) and the control in mp2; push
// buttons post WM_COMMAND instead).
#pragma once

#include "platform/pmdef.h"

// ---- Buttons (WC_BUTTON) -----------------------------------------------------
#define BS_PUSHBUTTON 0x0000UL
#define BS_CHECKBOX 0x0001UL
#define BS_AUTOCHECKBOX 0x0002UL
#define BS_RADIOBUTTON 0x0003UL
#define BS_AUTORADIOBUTTON 0x0004UL
#define BS_3STATE 0x0005UL
#define BS_AUTO3STATE 0x0006UL
#define BS_USERBUTTON 0x0007UL
#define BS_PRIMARYSTYLES 0x000FUL
#define BS_TEXT 0x0010UL
#define BS_BITMAP 0x0040UL  // text "#id": the bitmap id to show
#define BS_HELP 0x0100UL
#define BS_DEFAULT 0x0400UL
#define BS_NOPOINTERFOCUS 0x0800UL  // a click does not take the focus

#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121  // index of the checked radio button of the group, or -1
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124  // 0, 1 (or 2 for three-state)
#define BM_SETCHECK 0x0125    // mp1 the new state; returns the old one; no notification
#define BM_SETDEFAULT 0x0126

#define BN_CLICKED 1
#define BN_DBLCLICKED 2

// ---- Static texts, group boxes, bitmaps (WC_STATIC) -------------------------------
#define SS_TEXT 0x0001UL
#define SS_GROUPBOX 0x0002UL
#define SS_ICON 0x0003UL
#define SS_BITMAP 0x0004UL  // text "#id": the bitmap id to show
#define SS_FGNDRECT 0x0005UL
#define SS_HALFTONERECT 0x0006UL
#define SS_BKGNDRECT 0x0007UL
#define SS_FGNDFRAME 0x0008UL
#define SS_HALFTONEFRAME 0x0009UL
#define SS_BKGNDFRAME 0x000AUL
#define SS_AUTOSIZE 0x0040UL
#define SS_PRIMARYSTYLES 0x000FUL
// Text statics take DT_LEFT/DT_CENTER/DT_RIGHT, DT_TOP/DT_VCENTER/DT_BOTTOM,
// DT_WORDBREAK and DT_MNEMONIC (pmgpi.h) in their style's bits 8 to 15.

// ---- Entry fields (WC_ENTRYFIELD) ---------------------------------------------------
#define ES_LEFT 0x0000UL
#define ES_CENTER 0x0001UL
#define ES_RIGHT 0x0002UL
#define ES_AUTOSCROLL 0x0004UL
#define ES_MARGIN 0x0008UL
#define ES_AUTOTAB 0x0010UL
#define ES_READONLY 0x0020UL
#define ES_COMMAND 0x0040UL
#define ES_UNREADABLE 0x0080UL

#define EM_QUERYCHANGED 0x0140  // TRUE when the text changed since the last query
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143  // mp1 the most characters the user can type
#define EM_QUERYTEXTLIMIT 0x0144
#define EM_SETREADONLY 0x0145
#define EM_QUERYREADONLY 0x0146

#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004

// The limit an entry field starts with.
#define ES_DEFAULTTEXTLIMIT 32

// ---- List boxes (WC_LISTBOX) ------------------------------------------------------------
#define LS_MULTIPLESEL 0x0001UL
#define LS_OWNERDRAW 0x0002UL
#define LS_NOADJUSTPOS 0x0004UL
#define LS_HORZSCROLL 0x0008UL
#define LS_EXTENDEDSEL 0x0010UL

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161  // mp1 index or LIT_END/LIT_SORT*, mp2 text; returns the index
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163      // mp1 index; returns the items left
#define LM_SELECTITEM 0x0164      // mp1 index (LIT_NONE: every item), mp2 TRUE select / FALSE
#define LM_QUERYSELECTION 0x0165  // mp1 LIT_FIRST or the index to search after
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168  // mp1 MPFROM2SHORT(index, cchMax), mp2 buffer
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E

#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)
#define LIT_FIRST (-1)
#define LIT_NONE (-1)
#define LIT_MEMERROR (-2)
#define LIT_ERROR (-3)

#define LSS_SUBSTRING 0x0001
#define LSS_PREFIX 0x0002
#define LSS_CASESENSITIVE 0x0004

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5
