// All private messages, controller commands, window, control and resource
// ids of Tunewell, in one place. Included by the code and by the dialog and
// menu templates.
#pragma once

#include "platform/pmdef.h"

// ---- Private messages ------------------------------------------------------------
// Each number means something only to its receiver: WM_USER+2 is the end
// notice at the control window and a new song text at the info zone.

// To the main control window.
#define TWM_HANDLECMD (WM_USER + 1)   // HandleCmd(hwnd, mp1, mp2): mp2 a command, mp1 its argument
#define TWM_SESSIONEND (WM_USER + 2)  // a player session ended; mp1 its ticket
// From the desktop's media controls.
#define TWM_RAISE (WM_USER + 20)    // restore and activate the window
#define TWM_SETLOOP (WM_USER + 21)  // mp1 the new "Loop Queue" option, 0 or 1

// To the info zone (child window ID_INFOZONE of the control window). All
// sent with WinSendMsg; the texts are copied before the call returns.
#define IZM_SETSONG (WM_USER + 2)    // mp1 song text or 0, mp2 player name or 0
#define IZM_SETQUECUR (WM_USER + 3)  // mp1 1-based queue position (LONG)
#define IZM_SETQUETOT (WM_USER + 4)  // mp1 queue size (LONG)
#define IZM_STOPPED (WM_USER + 5)    // show STOPPED, blank the time
#define IZM_SETSCROLL (WM_USER + 6)  // mp1 new value of GenOptions.fScrollingText

// To the queue view. The song list sends QVM_ADDSONG, QVM_REMOVEALL and
// QVM_REMOVESONG (queue/songlist.h says when).
#define QVM_INIT (WM_USER + 7)          // to the frame, then its container
#define QVM_ADDSONG (WM_USER + 8)       // mp1 the added LIST_DATA, mp2 the one it follows or 0
#define QVM_REMOVEALL (WM_USER + 9)     // all songs were removed
#define QVM_QUERYTARGET (WM_USER + 10)  // reply: LIST_DATA of the target row, or 0
#define QVM_REMOVESONG (WM_USER + 11)   // mp1 the LIST_DATA taken out of the list

// ---- Queue controller commands (the third argument of HandleCmd) ------------------
#define CMD_NEWSONG 0  // queue a file string by GenOptions.fNewAction
#define CMD_PLAYNOW 1  // play the song at this index (from 0) now
#define CMD_INSERT 2   // insert a file string after the queue view's target row
#define CMD_APPEND 3   // append a file string
#define CMD_DELETE 4   // delete this LIST_DATA's file (0: the song shown) after the session
#define CMD_STOP 5     // stop; a player thread's failure report gives its ticket
#define CMD_NEXT 6
#define CMD_PREVIOUS 7
#define CMD_ENDED 8  // a player session ended; the argument is its ticket
#define CMD_PLAY 9
#define CMD_CURSONG 10  // returns the current song's LIST_DATA
#define CMD_REMOVE 11   // unlink and free this LIST_DATA

// ---- Dialog templates (100-999) -----------------------------------------------
#define DLG_TUNEWELL 100      // main control window, small buttons
#define DLG_TUNEWELL_BIG 108  // main control window, larger buttons (640/800 screens)
#define DLG_PLAYERS 200       // the Players page of the setup notebook
#define DLG_EXTWARNING 300    // the warning: an extension another player holds
#define DLG_NOTEBOOK 500      // the setup notebook
#define DLG_GENERAL 600       // the General page of the setup notebook
#define DLG_ABOUT 816         // the About page of the setup notebook
#define DLG_WINDOWLIST 900    // the window-list picker of the mixer settings

// ---- Main control window: buttons and commands (101-717) --------------------------
#define IDB_CLOSE 101
#define IDB_SETTINGS 104
#define IDB_STOP 110
#define IDB_PREVIOUS 111
#define IDB_DELETE 112
#define IDB_OPEN 113
#define IDB_NEXT 114
#define IDB_PLAY 115
#define IDB_VIEWQUEUE 250
#define IDB_MIXER 717
#define IDM_CONTROLS 100  // popup submenu "Controls"
#define IDM_MINIVIEW 213
#define IDM_MINIMIZE 310
// Timer of the control window: the desktop's media controls open once the
// window has been painted, not before (the session bus is not asked while
// the user waits for the window).
#define TID_OPENMEDIA 1

// ---- Players page, dialog DLG_PLAYERS (201-223) -------------------------------------
#define IDG_PLAYERDETAILS 201  // group box "Selected Player Settings"
#define IDS_ARROWRIGHT 202     // bitmap BMP_ARROWRIGHT
#define IDT_PARAMSLABEL 203
#define IDC_STARTMIN 205  // "Start Minimized": checked when fStrMin is 0
#define IDG_PLAYERS 206   // group box "Audio Players"
#define IDL_PLAYERS 209
#define IDB_NEWPLAYER 210
#define IDG_EXTENSIONS 211  // group box "Supported File Extensions"
#define IDB_CHANGEPLAYER 212
#define IDS_ARROWDOWN 214  // bitmap BMP_ARROWDOWN
#define IDB_REMOVEPLAYER 215
#define IDE_EXTENSION 216
#define IDB_ADDEXT 217
#define IDB_REMOVEEXT 218
#define IDC_DOSPROG 219
#define IDG_OPTIONS 220
#define IDL_EXTENSIONS 221
#define IDE_PARAMS 222
#define IDT_PARAMSHINT 223

// ---- Extension warning, dialog DLG_EXTWARNING (301-308) -----------------------------
#define IDT_WARNLINE1 301
#define IDT_WARNLINE2 302
#define IDT_WARNPLAYER 303  // the name of the player that holds the extension
#define IDB_CONTINUE 304
#define IDT_WARNLINE3 306
#define IDT_WARNLINE4 307
#define IDB_CANCELWARN 308

// ---- Queue view: popup menu 9001 (901-905) ---------------------------------------
#define IDM_PLAYNOW 901
#define IDM_REMOVE 902
#define IDM_APPENDSONG 903
#define IDM_INSERTSONG 904
#define IDM_CREATESONGLIST 905

// ---- Window-list picker (dialog DLG_WINDOWLIST, 906-909) -------------------------
#define IDG_WINDOWLIST 906  // group box "Select your Mixer"
#define IDB_TASKSELECT 907  // "Select"
#define IDB_TASKCANCEL 908  // "Cancel"
#define IDL_WINDOWLIST 909  // list box of the window-list titles

// ---- Setup notebook (DLG_NOTEBOOK) ----------------------------------------------------
#define ID_NOTEBOOK 401
#define IDB_SETUPOK 207

// ---- General page (DLG_GENERAL) --------------------------------------------------------
#define ID_GENERALBOX 601  // invisible group box around the page
#define ID_MIXERBOX 602
#define IDE_MIXEREXE 603  // GenOptions.pszMixerExe
#define IDB_FINDMIXER 604
#define ID_QUEUINGBOX 605
#define IDR_NOQUEUING 606  // fNewAction 0
#define IDR_APPEND 607     // fNewAction 1
#define IDR_INSERT 608     // fNewAction 2
#define IDC_CONFIRMDEL 609
#define IDC_MINIMIZED 610
#define ID_BEHAVIOURBOX 611
#define ID_LOOKBOX 612
#define IDC_QUEUELOOPING 613
#define IDC_MINIVIEW 614
#define IDC_SCROLLING 615
#define IDE_MIXERTASK 616  // GenOptions.pszMixerTask
#define IDB_TASKS 617
#define IDT_MIXERTASK 618
#define IDT_MIXEREXE 619
#define IDC_RANDOMIZE 620  // greyed; no option behind it
#define IDC_AUTOCLEAR 621
#define IDC_AUTOPLAY 800
#define IDC_BMPBG 802

// ---- About page (DLG_ABOUT); no control reacts to input ---------------------------------
#define IDT_PRODUCT 802
#define IDT_BY 804
#define IDT_VERSION 805  // the version line and the credit line share this id
#define IDT_CREDIT 805
#define ID_POSTBOX 803
#define IDS_SPEAKERRIGHT 807
#define IDS_SPEAKERLEFT 808
#define IDT_NOTICE1 809
#define IDT_NOTICE2 810
#define IDT_POST1 811
#define IDT_POST2 812
#define IDT_POST3 813
#define IDT_EMAIL 814
#define IDT_EMAILLABEL 815

// ---- Windows ------------------------------------------------------------------------
#define ID_INFOZONE 8002

// ---- Menus (9000-9099) ------------------------------------------------------------
#define MENU_TUNEWELL 9000
#define MENU_QUEVIEW 9001

// ---- Icons and pointers -----------------------------------------------------------------
#define ICON_TUNEWELL 816  // also pointers 1 and 100
#define PTR_TUNEWELL_1 1
#define PTR_TUNEWELL_100 100

// ---- Bitmaps --------------------------------------------------------------------------
#define BMP_SHREDDER 8000    // Delete
#define BMP_BACKGROUND 8001  // 331 x 108 grey marble
#define BMP_OPEN 9000        // yellow folder
#define BMP_CLOSE 9001       // red X
#define BMP_PLAY 9002        // green triangle
#define BMP_STOP 9004        // red square
#define BMP_PREVIOUS 9006
#define BMP_NEXT 9007
#define BMP_SETTINGS 9008     // red toolbox
#define BMP_VIEWQUEUE 9009    // document list with a pen
#define BMP_MIXER 9010        // grey loudspeaker
#define BMP_ARROWRIGHT 202    // Players page: from the extension field to "Add"
#define BMP_ARROWDOWN 214     // Players page: from "Add" to the extension list
#define BMP_SPEAKERRIGHT 807  // About page, 40 x 40
#define BMP_SPEAKERLEFT 808

// Info zone glyphs (8003-8031).
#define BMP_COLON 8003
#define BMP_DCOLON 8004
#define BMP_QUESLASH 8005
#define BMP_NUM_BLANK 8006
#define BMP_NUM_9 8007  // 8007..8015 are 9 down to 1
#define BMP_NUM_1 8015
#define BMP_SNUM_BLANK 8016
#define BMP_SNUM_9 8017  // 8017..8025 are 9 down to 1
#define BMP_SNUM_1 8025
#define BMP_QUE 8026
#define BMP_PLAYING 8027
#define BMP_STOPPED 8028
#define BMP_SNUM_0 8029
#define BMP_NUM_0 8030
#define BMP_STATUS_BLANK 8031
