// Menu 9000: the control window's popup menu, with its "Controls" submenu.
// Menu 9001: the queue view's popup menu.
#include <iterator>

#include "platform/os2.h"
#include "resources/ids.h"

namespace {

// Defines both popup menus as flat tables and registers them together. The leading number is the
// nesting depth: the rows with 1 after "Controls" form its submenu, so they must stay directly
// below it. Entries that match a button reuse its IDB_ id, so both carry one command number.
const TWMENUITEM aTunewellMenu[] = {
    {0, IDB_OPEN, "Open", MIS_TEXT},
    {0, IDM_MINIMIZE, "Minimize", MIS_TEXT},
    {0, IDB_SETTINGS, "Settings", MIS_TEXT},
    {0, IDM_MINIVIEW, "Mini View", MIS_TEXT},
    {0, IDB_DELETE, "Delete", MIS_TEXT},
    {0, IDB_VIEWQUEUE, "View Queue", MIS_TEXT},
    {0, IDM_CONTROLS, "Controls", MIS_TEXT | MIS_SUBMENU},
    {1, IDB_PLAY, "Play", MIS_TEXT},
    {1, IDB_STOP, "Stop", MIS_TEXT},
    {1, IDB_PREVIOUS, "Previous Song", MIS_TEXT},
    {1, IDB_NEXT, "Next Song", MIS_TEXT},
    {0, 0, nullptr, MIS_SEPARATOR},
    {0, IDB_CLOSE, "Close", MIS_TEXT},
};

const TWMENUITEM aQueViewMenu[] = {
    {0, IDM_PLAYNOW, "Play Now!", MIS_TEXT},
    {0, IDM_REMOVE, "Remove", MIS_TEXT},
    {0, 0, nullptr, MIS_SEPARATOR, MIA_DISABLED},
    {0, IDM_APPENDSONG, "Append Song...", MIS_TEXT},
    {0, IDM_INSERTSONG, "Insert Song...", MIS_TEXT},
    {0, 0, nullptr, MIS_SEPARATOR, MIA_DISABLED},
    {0, IDM_CREATESONGLIST, "Create SongList...", MIS_TEXT},
};

// Ties each menu id to its rows; std::size keeps the counts right when rows are added or removed.
const TWMENUTEMPLATE aMenus[] = {
    {MENU_TUNEWELL, aTunewellMenu, std::size(aTunewellMenu)},
    {MENU_QUEVIEW, aQueViewMenu, std::size(aQueViewMenu)},
};

}  // namespace

TW_RESOURCES(RegisterMenus) {
  TwRegisterMenus(aMenus, std::size(aMenus));
}
