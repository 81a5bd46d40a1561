// All window, control, command and resource ids of Tunewell, in one place.
// Included by the code and by the dialog and menu templates.
#pragma once

// ---- Dialog templates (100-999) -----------------------------------------------
#define DLG_TUNEWELL 100      // main control window, small buttons
#define DLG_TUNEWELL_BIG 108  // main control window, larger buttons (640/800 screens)
#define DLG_SONGS 200
#define DLG_PLAYERS 300
#define DLG_NOTEBOOK 500
#define DLG_GENERAL 600
#define DLG_ABOUT 900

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
#define BMP_SETTINGS 9008   // red toolbox
#define BMP_VIEWQUEUE 9009  // document list with a pen
#define BMP_MIXER 9010      // grey loudspeaker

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
