// Dialogs on the null backend: templates to windows in dialog units,
// WM_INITDLG, modal results, the default dialog procedure, dialog items and
// presentation parameters.
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/core/controls.h"
#include "platform/os2.h"
#include "tests/support/recorder.h"

using twtest::Rec;
using twtest::Recorder;

namespace {

const TWDLGITEM kItems[] = {
    {WC_BUTTON, "OK", DID_OK, 10, 5, 40, 12, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {WC_ENTRYFIELD, "start", 20, 10, 30, 80, 8, WS_VISIBLE | ES_MARGIN},
    {WC_STATIC, "Label", 21, 10, 40, 80, 8, WS_VISIBLE | SS_TEXT, "8.Helv"},
};
const TWDLGTEMPLATE kDialogs[] = {
    {7001, "Test dialog", 20, 30, 120, 60, WS_VISIBLE | FS_DLGBORDER, FCF_TASKLIST, kItems,
     std::size(kItems), 20},
    {7002, "Hidden", 0, 0, 50, 50, 0, 0, kItems, 1},
    {7003, "Owned", 42, 58, 156, 71, FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMODAL, kItems, 1},
    {7004, "Screen", 42, 58, 156, 71, FS_DLGBORDER | FS_SCREENALIGN, FCF_TITLEBAR, kItems, 1},
};
TW_RESOURCES(RegisterTestDialogs) {
  TwRegisterDialogs(kDialogs, std::size(kDialogs));
}

std::vector<ULONG> g_seen;  // messages the test dialog procedure got
HWND g_initFocus = 0;
PVOID g_initParams = nullptr;
bool g_dismissOnInit = false;
ULONG g_postOnInit = 0;  // posted to the dialog from its WM_INITDLG
USHORT g_postId = 0;
HWND g_owner = 0;
bool g_ownerWasDisabled = false;

MRESULT TestDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG || msg == WM_COMMAND || msg == WM_CONTROL) g_seen.push_back(msg);
  if (msg == WM_INITDLG) {
    g_initFocus = HWNDFROMMP(mp1);
    g_initParams = mp2;
    // Items exist by now.
    EXPECT_NE(WinWindowFromID(hwnd, DID_OK), 0u);
    if (g_dismissOnInit) WinDismissDlg(hwnd, 42);
    if (g_postOnInit) WinPostMsg(hwnd, g_postOnInit, MPFROMSHORT(g_postId), nullptr);
  }
  if (msg == WM_COMMAND && g_owner) g_ownerWasDisabled = !WinIsWindowEnabled(g_owner);
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    g_initFocus = 0;
    g_initParams = nullptr;
    g_dismissOnInit = false;
    g_ownerWasDisabled = false;
  }
  twtest::Pm pm;
};

TEST_F(Dialogs, LoadBuildsTheTemplateInPixelsAndSendsInitDlg) {
  int params = 5;
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, 0, 7001, &params);
  ASSERT_NE(dlg, 0u);
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(dlg, &swp));
  EXPECT_EQ(swp.x, 40);
  EXPECT_EQ(swp.y, 60);
  EXPECT_EQ(swp.cx, 240);
  EXPECT_EQ(swp.cy, 120);
  EXPECT_TRUE(WinIsWindowVisible(dlg));
  char title[40];
  WinQueryWindowText(dlg, sizeof title, title);
  EXPECT_STREQ(title, "Test dialog");

  // Items in template order, ids, sizes; the focus item named to WM_INITDLG.
  std::vector<ULONG> ids;
  for (HWND h = WinQueryWindow(dlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    ids.push_back(WinQueryWindowUShort(h, QWS_ID));
  EXPECT_EQ(ids, (std::vector<ULONG>{DID_OK, 20, 21}));
  HWND field = WinWindowFromID(dlg, 20);
  ASSERT_TRUE(WinQueryWindowPos(field, &swp));
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
            (std::vector<LONG>{20, 60, 160, 16}));
  EXPECT_EQ(g_initFocus, field);
  EXPECT_EQ(g_initParams, &params);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
  EXPECT_EQ(WinQueryWindow(field, QW_OWNER), dlg);

  std::string font;
  EXPECT_TRUE(tw::core::QueryPresParam(WinWindowFromID(dlg, 21), PP_FONTNAMESIZE, &font));
  EXPECT_EQ(font, "8.Helv");
  EXPECT_FALSE(tw::core::QueryPresParam(field, PP_FONTNAMESIZE, &font));
  WinDestroyWindow(dlg);
}

TEST_F(Dialogs, ModalResultsAndDefaultProcessing) {
  // Posted from WM_INITDLG, so each arrives in the modal loop: a push
  // button's command dismisses with its id, WM_CLOSE becomes DID_CANCEL.
  struct Case {
    const char* what;
    ULONG msg;  // 0: dismissed during WM_INITDLG with 42
    USHORT id;
    ULONG want;
  } cases[] = {
      {"push button", WM_COMMAND, DID_OK, DID_OK},
      {"close", WM_CLOSE, 0, DID_CANCEL},
      {"other command", WM_COMMAND, 77, 77},
      {"dismissed in WM_INITDLG", 0, 0, 42},
  };
  for (const Case& c : cases) {
    SetUp();
    g_dismissOnInit = c.msg == 0;
    g_postOnInit = c.msg;
    g_postId = c.id;
    HWND owner = Recorder::Create(HWND_DESKTOP, 1);
    g_owner = owner;
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, TestDlgProc, 0, 7001, nullptr), c.want) << c.what;
    if (c.msg) {
      EXPECT_TRUE(g_ownerWasDisabled) << c.what;
    }
    EXPECT_TRUE(WinIsWindowEnabled(owner)) << c.what;
    WinDestroyWindow(owner);
  }
  g_postOnInit = 0;
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, 0, 4711, nullptr), DID_ERROR);
}

TEST_F(Dialogs, ModelessDismissHidesAndHiddenTemplateStaysHidden) {
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, 0, 7002, nullptr);
  ASSERT_NE(dlg, 0u);
  EXPECT_FALSE(WinIsWindowVisible(dlg));
  EXPECT_EQ(g_initFocus, 0u);
  WinShowWindow(dlg, TRUE);
  WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
  EXPECT_FALSE(WinIsWindowVisible(dlg));
  EXPECT_TRUE(WinIsWindow(0, dlg));
  EXPECT_EQ(WinProcessDlg(dlg), ULONG(DID_OK));
  WinDestroyWindow(dlg);
}

TEST_F(Dialogs, ItemTextCalls) {
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, 0, 7001, nullptr);
  char buf[8];
  EXPECT_EQ(WinQueryDlgItemTextLength(dlg, 20), 5);
  EXPECT_TRUE(WinSetDlgItemText(dlg, 20, "a longer text"));
  EXPECT_EQ(WinQueryDlgItemTextLength(dlg, 20), 13);
  EXPECT_EQ(WinQueryDlgItemText(dlg, 20, sizeof buf, buf), 7u);
  EXPECT_STREQ(buf, "a longe");
  // A missing item: nothing, and an empty buffer.
  EXPECT_FALSE(WinSetDlgItemText(dlg, 99, "x"));
  EXPECT_EQ(WinQueryDlgItemText(dlg, 99, sizeof buf, buf), 0u);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(WinQueryDlgItemTextLength(dlg, 99), 0);
  WinDestroyWindow(dlg);
}

TEST_F(Dialogs, PresentationParametersInheritFromParents) {
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, 0, 7001, nullptr);
  HWND field = WinWindowFromID(dlg, 20);
  ULONG grey = 0x00CCCCCC;
  ASSERT_TRUE(WinSetPresParam(dlg, PP_BACKGROUNDCOLOR, sizeof grey, &grey));
  ULONG got = 0, id = 0;
  EXPECT_EQ(WinQueryPresParam(field, PP_BACKGROUNDCOLOR, 0, &id, sizeof got, &got, 0), 4u);
  EXPECT_EQ(got, grey);
  EXPECT_EQ(id, ULONG(PP_BACKGROUNDCOLOR));
  EXPECT_EQ(WinQueryPresParam(field, PP_BACKGROUNDCOLOR, 0, &id, sizeof got, &got, QPF_NOINHERIT),
            0u);
  char font[16];
  EXPECT_TRUE(WinSetPresParam(field, PP_FONTNAMESIZE, 8, const_cast<char*>("12.Helv")));
  EXPECT_EQ(
      WinQueryPresParam(field, PP_FOREGROUNDCOLOR, PP_FONTNAMESIZE, &id, sizeof font, font, 0), 8u);
  EXPECT_STREQ(font, "12.Helv");
  EXPECT_EQ(id, ULONG(PP_FONTNAMESIZE));
  EXPECT_TRUE(WinRemovePresParam(field, PP_FONTNAMESIZE));
  EXPECT_FALSE(WinRemovePresParam(field, PP_FONTNAMESIZE));
  EXPECT_FALSE(WinSetPresParam(0x7777, PP_FONTNAMESIZE, 8, const_cast<char*>("12.Helv")));
  WinDestroyWindow(dlg);
}

// A dialog on the desktop with an owner window opens centred on the owner,
// beside an owner it would mostly hide, and on the screen (1024 x 768); one that
// asks for the screen's alignment stands at its template position.
TEST_F(Dialogs, OwnedDialogsOpenCentredOnTheirOwnerOrBesideIt) {
  struct Case {
    const char* what;
    ULONG id;
    LONG ownerX, ownerY, ownerCx, ownerCy;
    bool childOwner;  // owned by a 100 x 100 child at the owner's corner
    LONG wantX, wantY;
  } cases[] = {
      // The dialog is 312 x 142 pixels, with 24 kept above it for its title
      // bar.
      {"centred on a larger owner", 7003, 300, 200, 400, 300, false, 344, 279},
      {"screen aligned", 7004, 300, 200, 400, 300, false, 84, 116},
      {"above a small panel at the screen's corner", 7003, 0, 0, 326, 110, false, 7, 110 + 24},
      {"below one with no room above", 7003, 300, 700, 100, 60, false, 194, 558},
      {"beside a child window, counted on the screen", 7003, 300, 200, 400, 300, true, 194,
       300 + 24},
      {"centred, kept on the screen", 7003, 900, 700, 400, 300, false, 1024 - 312, 768 - 24 - 142},
      // A window manager may put it a title's height lower than asked.
      {"centred, a title's height above the screen's lower edge", 7003, 300, -100, 400, 200, false,
       344, 24},
  };
  for (const Case& c : cases) {
    HWND owner = Recorder::Create(HWND_DESKTOP, 1);
    WinSetWindowPos(owner, 0, c.ownerX, c.ownerY, c.ownerCx, c.ownerCy, SWP_MOVE | SWP_SIZE);
    HWND child = Recorder::Create(owner, 2, owner);
    WinSetWindowPos(child, 0, 0, 0, 100, 100, SWP_MOVE | SWP_SIZE);
    HWND dlg =
        WinLoadDlg(HWND_DESKTOP, c.childOwner ? child : owner, TestDlgProc, 0, c.id, nullptr);
    ASSERT_NE(dlg, 0u) << c.what;
    SWP swp;
    WinQueryWindowPos(dlg, &swp);
    EXPECT_EQ(swp.x, c.wantX) << c.what;
    EXPECT_EQ(swp.y, c.wantY) << c.what;
    EXPECT_EQ(swp.cx, 312) << c.what;
    EXPECT_EQ(swp.cy, 142) << c.what;
    WinDestroyWindow(dlg);
    WinDestroyWindow(owner);
  }
}

// After a modal dialog the focus is back on the control that had it, so
// the next Tab goes on from there.
TEST_F(Dialogs, FocusReturnsToItsControlWhenAModalDialogEnds) {
  HWND page = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, 0, 7001, nullptr);
  ASSERT_NE(page, 0u);
  HWND button = WinWindowFromID(page, DID_OK);
  WinSetFocus(HWND_DESKTOP, button);
  g_postOnInit = WM_COMMAND;
  g_postId = DID_OK;
  g_owner = 0;
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, page, TestDlgProc, 0, 7001, nullptr), ULONG(DID_OK));
  EXPECT_NE(g_initFocus, button);  // the modal dialog had taken the focus
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), button);
  g_postOnInit = 0;
  WinDestroyWindow(page);
}

TEST(Alarm, SoundsNothingHeadlessAndKnowsItsKinds) {
  twtest::Pm pm;
  for (ULONG type : {WA_WARNING, WA_NOTE, WA_ERROR}) EXPECT_TRUE(WinAlarm(HWND_DESKTOP, type));
  EXPECT_FALSE(WinAlarm(HWND_DESKTOP, 7));
}

}  // namespace
