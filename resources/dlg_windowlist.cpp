// Template 900, the window-list picker: a list of the desktop's window titles
// in a group box, with Select and Cancel below (dialog units).
#include <iterator>

#include "platform/os2.h"
#include "resources/ids.h"

namespace {

constexpr char kHelv8[] = "8.Helv";

const TWDLGITEM aWindowList[] = {
    {WC_STATIC, "Select your Mixer", IDG_WINDOWLIST, 0, 13, 148, 71, WS_VISIBLE | SS_GROUPBOX,
     kHelv8},
    {WC_LISTBOX, "", IDL_WINDOWLIST, 4, 17, 139, 60, WS_VISIBLE | WS_TABSTOP},
    {WC_BUTTON, "Select", IDB_TASKSELECT, 0, 0, 40, 11, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
     kHelv8},
    {WC_BUTTON, "Cancel", IDB_TASKCANCEL, 41, 0, 40, 11, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
     kHelv8},
};

const TWDLGTEMPLATE aDialogs[] = {
    {DLG_WINDOWLIST, "Window List", 42, 58, 148, 84, WS_VISIBLE | WS_SAVEBITS | FS_DLGBORDER,
     FCF_TITLEBAR | FCF_SYSMENU | FCF_SYSMODAL, aWindowList, std::size(aWindowList),
     IDL_WINDOWLIST},
};

}  // namespace

TW_RESOURCES(RegisterWindowListDialog) {
  TwRegisterDialogs(aDialogs, std::size(aDialogs));
}
