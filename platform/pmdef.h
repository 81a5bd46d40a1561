// Base types, parameter helpers and window-system constants of the layer.
// The program sees the platform's names; every value not fixed by the
// program's documents is the layer's own choice.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Scalar types -------------------------------------------------------
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
// BOOL is a full 32-bit integer, so a value assigned to it keeps its bits: the result of a mask
// test such as 6 & 4 stays 4 and is not equal to TRUE. Test for zero or nonzero, not against TRUE.
typedef ULONG BOOL;
typedef ULONG APIRET;
typedef void* PVOID;
typedef char* PSZ;
typedef const char* PCSZ;
typedef CHAR* PCH;
typedef const CHAR* PCCH;
typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef USHORT* PUSHORT;
typedef BYTE* PBYTE;
typedef PVOID* PPVOID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULLHANDLE
#define NULLHANDLE 0
#endif

// The platform's calling-convention markers carry no meaning here.
#define EXPENTRY
#define APIENTRY

// ---- Handles: 32-bit values; a stale handle is an error return ---------
typedef ULONG LHANDLE;
// The handle types are aliases of one uint32_t, as are ULONG and BOOL. The compiler accepts an HPS
// where an HWND is wanted, and overloads cannot tell them apart.
typedef LHANDLE HWND;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPOINTER;
typedef LHANDLE HMODULE;
typedef LHANDLE HINI;
typedef LHANDLE HRGN;
typedef LHANDLE HSWITCH;
typedef LHANDLE HQUEUE;
typedef LHANDLE HSTR;
typedef LHANDLE HAPP;
typedef HWND* PHWND;
typedef ULONG PID;
typedef ULONG TID;
typedef PID* PPID;
typedef TID* PTID;

// ---- Message parameters: pointer-sized ----------------------------------
typedef void* MPARAM;
typedef void* MRESULT;

typedef MRESULT (*PFNWP)(HWND, ULONG, MPARAM, MPARAM);

#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(UCHAR)(c))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
// Each half is cut to 16 bits before joining, or a negative low half would overwrite the high one:
// lo -1 and hi 2 give 0x0002FFFF. The high half becomes a ULONG before the shift so that no bit is
// moved into the sign of an int.
#define MPFROM2SHORT(lo, hi) \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(hi) << 16) | (ULONG)(USHORT)(lo)))
// A negative LONG is not sign-extended to pointer size: -1 becomes 0xFFFFFFFF, with zeros above it
// on a 64-bit host. LONGFROMMP returns it as a ULONG, so cast to LONG before testing the sign.
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)(uintptr_t)(mp))
// The result is unsigned. A coordinate of -5 packed in a half comes back as 65531, so cast to
// SHORT where negative values can occur.
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRVOID ((MRESULT)0)
#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(lo, hi) \
  ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(hi) << 16) | (ULONG)(USHORT)(lo)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

#define MAKEULONG(lo, hi) ((ULONG)(((ULONG)(USHORT)(hi) << 16) | (USHORT)(lo)))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)&0xFFFF))
#define HIUSHORT(l) ((USHORT)((ULONG)(l) >> 16))

// ---- Geometry -----------------------------------------------------------
typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

// Window position record; 36 bytes, as stored in the profile.
typedef struct _SWP {
  // Height comes before width and y before x, the reverse of SIZEL and POINTL. An initialiser
  // without field names must follow this order, or sizes and positions change places without a
  // compiler message.
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;
// Nine fields of four bytes make 36. The check catches a changed size but not two fields swapped,
// which would also make stored records read wrongly.
static_assert(sizeof(SWP) == 36, "SWP must be 36 bytes");

typedef struct _QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

// ---- Special window handles ----------------------------------------------
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// ---- Window messages -------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_CALCVALIDRECTS 0x0009
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_SETSELECTION 0x0010
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_CONTROL 0x0030
#define WM_INITDLG 0x003B
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_CHAR 0x007A
#define WM_MENUSELECT 0x0080
#define WM_MENUEND 0x0082
#define WM_TRACKFRAME 0x0047
#define WM_MINMAXFRAME 0x0046
#define WM_SETICON 0x004A
#define WM_QUERYICON 0x004B
#define WM_BUTTON1MOTIONSTART 0x0411
#define WM_BUTTON1MOTIONEND 0x0412
#define WM_BUTTON2MOTIONSTART 0x0414
#define WM_BUTTON2MOTIONEND 0x0415
#define WM_CONTEXTMENU 0x0424
#define DM_DRAGOVER 0x032E
#define DM_DRAGLEAVE 0x032D
#define DM_DROP 0x032F
// DM_DRAGOVER replies: MRFROM2SHORT(DOR_*, DO_*).
#define DOR_NODROP 0x0000
#define DOR_DROP 0x0001
#define DOR_NODROPOP 0x0002
#define DOR_NEVERDROP 0x0003
#define DO_DEFAULT 0xBFFE
#define DO_UNKNOWN 0xBFFF
#define DO_COPY 0x0010
#define DO_MOVE 0x0020
// The program's own messages start here. The messages of the standard controls and menus lie
// below, so a private number under 0x1000 could be taken for one of them: 0x0161 is LM_INSERTITEM.
#define WM_USER 0x1000

// ---- Window styles -----------------------------------------------------------
#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL

// ---- Class styles --------------------------------------------------------------
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL
#define CS_FRAME 0x00000020UL
// The five from here to CS_SYNCPAINT have the same bits as their WS_ namesakes. The low ones do
// not correspond: CS_MOVENOTIFY is bit 0, which in a window's style belongs to the control's class
// (BS_CHECKBOX, SS_TEXT).
#define CS_CLIPCHILDREN 0x20000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_PARENTCLIP 0x08000000UL
#define CS_SAVEBITS 0x04000000UL
#define CS_SYNCPAINT 0x02000000UL

// ---- WinQueryWindow relations ---------------------------------------------------
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// ---- Reserved window words (negative offsets for the window's own words) -------
#define QWS_USER 0
#define QWS_ID (-1)
// The four restore words lie two bytes apart, so each holds 16 bits, and a negative position must
// be read back as a SHORT.
#define QWS_CXRESTORE 16
#define QWS_CYRESTORE 18
#define QWS_XRESTORE 20
#define QWS_YRESTORE 22
#define QWL_STYLE (-2)
#define QWL_USER 0

// ---- Window position flags -------------------------------------------------------
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

// ---- WM_TRACKFRAME -----------------------------------------------------------------
#define TF_LEFT 0x0001
#define TF_TOP 0x0002
#define TF_RIGHT 0x0004
#define TF_BOTTOM 0x0008
// All four edge bits together (1 + 2 + 4 + 8 = 15) mean a move. A test with fl & TF_MOVE is also
// true for a single edge, so recognise a move by (fl & TF_MOVE) == TF_MOVE.
#define TF_MOVE 0x000F

// ---- System values -----------------------------------------------------------------
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21

// ---- Frame ids ---------------------------------------------------------------------------
#define FID_SYSMENU 0x8002
// Frame ids have bit 15 set. Held in a SHORT, 0x8008 becomes -32760 and no longer equals
// FID_CLIENT, so keep ids in a USHORT or ULONG.
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_CLIENT 0x8008

// ---- Command sources (high word of WM_COMMAND's mp2) --------------------------------------
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_OTHER 0

// Dialog result ids.
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

// ---- Frame creation flags and styles (WC_FRAME's control data) -----------------------
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX (FCF_MINBUTTON | FCF_MAXBUTTON)
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_SYSMODAL 0x00040000UL  // input reaches no other window of the program meanwhile
#define FS_DLGBORDER 0x00000080UL
// A dialog's template position is counted from the screen's lower left
// corner; without it, a dialog on the desktop with an owner window opens
// centred on the owner (beside it, when it would hide most of the owner).
#define FS_SCREENALIGN 0x00000200UL

// On hosts that align a ULONG to four bytes, two bytes of padding follow cb and the record takes
// 12 bytes, not 10. hmodResources has 16 bits while HMODULE has 32, so a larger handle is cut on
// assignment.
typedef struct _FRAMECDATA {
  USHORT cb;
  ULONG flCreateFlags;
  USHORT hmodResources;
  USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;
