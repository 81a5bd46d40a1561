// Template 200, the Players page of the setup notebook (a frame without
// frame controls; the notebook gives it the page area), and template 300,
// the warning that an extension belongs to another player (dialog units).
#include <iterator>

#include "platform/os2.h"
#include "resources/ids.h"

namespace {

constexpr ULONG kGroup = WS_VISIBLE | SS_GROUPBOX;
constexpr ULONG kText = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP;
constexpr ULONG kPush = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr ULONG kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr ULONG kList = WS_VISIBLE | WS_TABSTOP | WS_GROUP | LS_HORZSCROLL;
constexpr ULONG kField = WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL | ES_LEFT;
constexpr ULONG kBitmap = WS_VISIBLE | SS_BITMAP;
constexpr char kHelv[] = "8.Helv";

// Template order is the tab order: the player list and its buttons, then the
// selected player's parameters, options and extensions.
const TWDLGITEM aPlayersItems[] = {
    {WC_STATIC, "Audio Players", IDG_PLAYERS, 2, 99, 208, 54, kGroup, kHelv},
    {WC_LISTBOX, "", IDL_PLAYERS, 7, 104, 152, 39, kList, kHelv},
    {WC_BUTTON, "New", IDB_NEWPLAYER, 164, 132, 41, 12, kPush | WS_GROUP, kHelv},
    {WC_BUTTON, "Change", IDB_CHANGEPLAYER, 164, 119, 41, 12, kPush, kHelv},
    {WC_BUTTON, "Remove", IDB_REMOVEPLAYER, 164, 106, 41, 12, kPush, kHelv},
    {WC_STATIC, "Selected Player Settings", IDG_PLAYERDETAILS, 2, 2, 209, 93, kGroup, kHelv},
    {WC_STATIC, "Parameters", IDT_PARAMSLABEL, 8, 75, 96, 8, kText, kHelv},
    {WC_ENTRYFIELD, "", IDE_PARAMS, 9, 65, 96, 8, kField},
    {WC_STATIC, "( use %F for the file name )", IDT_PARAMSHINT, 7, 54, 101, 8, kText, kHelv},
    {WC_STATIC, "Options", IDG_OPTIONS, 6, 9, 96, 40, kGroup, kHelv},
    {WC_BUTTON, "Start Minimized", IDC_STARTMIN, 13, 28, 97, 10, kCheck | WS_GROUP, kHelv},
    {WC_BUTTON, "DOS Program", IDC_DOSPROG, 13, 15, 75, 10, kCheck, kHelv},
    {WC_STATIC, "Supported File Extensions", IDG_EXTENSIONS, 112, 8, 93, 80, kGroup, kHelv},
    {WC_ENTRYFIELD, "", IDE_EXTENSION, 119, 69, 32, 8, kField},
    {WC_STATIC, "#202", IDS_ARROWRIGHT, 156, 69, 20, 16, kBitmap},
    {WC_BUTTON, "Add", IDB_ADDEXT, 167, 66, 33, 14, kPush | WS_GROUP, kHelv},
    {WC_STATIC, "#214", IDS_ARROWDOWN, 175, 56, 20, 16, kBitmap},
    {WC_LISTBOX, "", IDL_EXTENSIONS, 153, 13, 45, 39, kList, kHelv},
    {WC_BUTTON, "Remove", IDB_REMOVEEXT, 114, 27, 37, 14, kPush | WS_GROUP, kHelv},
};

const TWDLGITEM aWarningItems[] = {
    {WC_STATIC, "This extension is already associated", IDT_WARNLINE1, 2, 60, 152, 8, kText},
    {WC_STATIC, "with the following player!", IDT_WARNLINE2, 3, 51, 138, 8, kText},
    {WC_STATIC, "", IDT_WARNPLAYER, 4, 41, 140, 8, kText},
    {WC_STATIC, "Press continue to remove", IDT_WARNLINE3, 26, 25, 118, 10, kText},
    {WC_STATIC, "this association.", IDT_WARNLINE4, 43, 19, 81, 8, kText},
    {WC_BUTTON, "Continue", IDB_CONTINUE, 23, 2, 49, 14, kPush | WS_GROUP | BS_DEFAULT},
    {WC_BUTTON, "Cancel", IDB_CANCELWARN, 80, 2, 49, 14, kPush},
};

const TWDLGTEMPLATE aDialogs[] = {
    {DLG_PLAYERS, "Player Setup", 127, 1, 212, 153, WS_CLIPSIBLINGS | WS_SAVEBITS, 0, aPlayersItems,
     std::size(aPlayersItems)},
    // System modal, with a title bar and no system menu: only its two
    // buttons end it.
    {DLG_EXTWARNING, "Warning", 42, 58, 156, 71,
     WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMODAL,
     aWarningItems, std::size(aWarningItems), IDB_CONTINUE},
};

}  // namespace

TW_RESOURCES(RegisterPlayersDialogs) {
  TwRegisterDialogs(aDialogs, std::size(aDialogs));
}
