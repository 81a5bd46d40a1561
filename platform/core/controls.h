// The toolkit-free side of the standard controls, dialogs and menus, for the
// toolkit part of the layer and for tests. Not for the program's code.
//
// The controls' class procedures keep each control's state here (check
// states, list items, text limits, menu items). A toolkit shows that state and
// reports what the user did through the *User* calls below, which change the
// state and notify the owner as the platform does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/pmbook.h"
#include "platform/pmctl.h"
#include "platform/pmdlg.h"
#include "platform/pmmenu.h"
#include "platform/pmwin.h"

namespace tw::core {

// ---- Dialog units --------------------------------------------------------------
// The default dialog font's metrics, from which dialog units follow: a unit
// is a quarter of the average character width across and an eighth of the
// character height up. As on the platform, the dialog font follows the
// screen: above 800 pixels across it is 8 x 16 (2 pixels a unit either way,
// so template 100's row of buttons, 157 units, takes 314 of the control
// window's 326 pixels); on screens 800 or 640 pixels across it is 6 x 16
// (1.5 pixels a unit across), where template 108's larger buttons (208
// units) take 312. Other widths, also those between or below (a scaled
// desktop 683 pixels across), get template 100 and so the larger units.
inline LONG DlgFontAvgCharWidth() {
  LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  return cx == 800 || cx == 640 ? 6 : 8;
}
constexpr LONG kDlgFontCharHeight = 16;
inline LONG DlgUnitsToPixelsX(LONG du) {
  return du * DlgFontAvgCharWidth() / 4;
}
inline LONG DlgUnitsToPixelsY(LONG du) {
  return du * kDlgFontCharHeight / 8;
}

// Registers the class procedures of the standard controls and menus (once;
// later calls do nothing). Dialog and menu loading call it.
void RegisterControlClasses();

// ---- What a toolkit shows ------------------------------------------------------------
struct PopupMenuRequest {
  HWND hwndParent = 0;
  HWND hwndOwner = 0;
  HWND hwndMenu = 0;
  POINTL ptlDesktop{0, 0};  // where, in desktop coordinates
  LONG idItem = 0;
  ULONG fs = 0;
};

class ControlView {
 public:
  virtual ~ControlView() = default;
  // A dialog's frame was made from a template with these FCF_* flags.
  virtual void dialogCreated(HWND hwndDlg, ULONG flFrame) {
    (void)hwndDlg;
    (void)flFrame;
  }
  // A control's state changed (items, selection, check state, limit, menu items).
  virtual void contentChanged(HWND hwnd) { (void)hwnd; }
  virtual void presParamChanged(HWND hwnd, ULONG id) {
    (void)hwnd;
    (void)id;
  }
  // Shows the menu; calls done(the chosen item's id, or 0) on this thread
  // once it has closed. False when it cannot be shown.
  virtual bool showPopupMenu(const PopupMenuRequest& req, std::function<void(ULONG)> done) {
    (void)req;
    (void)done;
    return false;
  }
};
void SetControlView(ControlView* view);  // the object lives for the process

// Test seam: chooses a popup menu's item without showing it (0: none).
// Reset with an empty function.
void SetPopupMenuAnswerer(std::function<ULONG(const PopupMenuRequest&)> answerer);

// ---- Buttons ----------------------------------------------------------------------------
USHORT ButtonCheckState(HWND hwnd);
// A click: auto check boxes toggle, auto radio buttons check themselves and
// clear the others of their group; push buttons post WM_COMMAND to the
// owner, the others send it WM_CONTROL BN_CLICKED. Disabled buttons ignore it.
void ButtonUserClick(HWND hwnd);

// ---- Entry fields --------------------------------------------------------------------------
LONG EntryTextLimit(HWND hwnd);
bool EntryReadOnly(HWND hwnd);
// The user changed the text (cut to the limit): EN_CHANGE to the owner.
void EntryUserText(HWND hwnd, const std::string& text);
// The field got or lost the keyboard focus: EN_SETFOCUS / EN_KILLFOCUS.
void EntryUserFocus(HWND hwnd, bool gained);

// ---- List boxes --------------------------------------------------------------------------------
struct ListBoxItem {
  std::string text;
  ULONG handle = 0;
  bool selected = false;
};
std::vector<ListBoxItem> ListBoxItems(HWND hwnd);
LONG ListBoxTopIndex(HWND hwnd);
// The user selected index (single selection: only it; -1: none): LN_SELECT.
void ListBoxUserSelect(HWND hwnd, LONG index);
// Enter or a double click on the selection: LN_ENTER.
void ListBoxUserEnter(HWND hwnd);

// ---- Notebooks ---------------------------------------------------------------------------
struct NotebookPage {
  ULONG id = 0;
  USHORT style = 0;  // BKA_*
  std::string tab;
  std::string status;
  HWND hwnd = 0;  // the page's window, or 0
};
struct NotebookInfo {
  std::vector<NotebookPage> pages;  // in order
  ULONG top = 0;                    // the page on top (0: none)
  LONG tabCx = 0, tabCy = 0;        // major tab size in pixels
  ULONG pageColor = 0;              // RGB of the page area
  bool tabsBottom = false;
  RECTL pageArea{0, 0, 0, 0};  // in the notebook, platform coordinates
};
bool NotebookState(HWND hwnd, NotebookInfo* info);
// A click on a page's tab: the page comes to the top and the owner gets
// WM_CONTROL BKN_PAGESELECTED.
void NotebookUserTurn(HWND hwnd, ULONG pageId);

// ---- Keyboard in dialogs ---------------------------------------------------------------------
enum class DialogKey { kTab, kBackTab, kUp, kDown, kLeft, kRight, kEscape, kEnter };
// The user pressed a key that dialogs handle, with the focus on hwnd. Tab and
// Shift+Tab move through the tab stops of the top-level dialog (pages of
// notebooks included; a group of radio buttons is one stop, its checked
// button); the arrows move inside a group of radio buttons, checking an auto
// radio button; Escape posts WM_COMMAND DID_CANCEL to the innermost dialog
// around the focus; Enter presses the focused push button, or else the
// innermost dialog's default button (BS_DEFAULT) unless the focus is on a
// list box or container, which take Enter themselves. False when the key is
// not the dialog's (the toolkit's control then handles it).
bool DialogUserKey(HWND hwndFocus, DialogKey key);

// ---- Menus
// ---------------------------------------------------------------------------------------
struct MenuItemInfo {
  USHORT id = 0;
  USHORT afStyle = 0;
  USHORT afAttribute = 0;
  std::string text;
  HWND hwndSubMenu = 0;
};
std::vector<MenuItemInfo> MenuItems(HWND hwndMenu);

// ---- Presentation parameters
// --------------------------------------------------------------------- The window's own value
// (inherit: or its nearest parent's); false if none.
bool QueryPresParam(HWND hwnd, ULONG id, std::string* value, bool inherit = true);

}  // namespace tw::core
