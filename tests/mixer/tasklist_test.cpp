// The window-list picker on the null backend, over a fake desktop: which
// titles it lists and in what order, and what Select, Enter and Cancel leave
// in GenOptions.pszMixerTask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tunewell.h"
#include "mixer/mixer.h"
#include "platform/core/controls.h"
#include "resources/ids.h"
#include "settings/settings.h"
#include "tests/support/fakedesktop.h"
#include "tests/support/recorder.h"

namespace {

// Opens the picker over a prepared window list, acts on it through messages or simulated user
// input, and reads the result from GenOptions.pszMixerTask. Entries must be added to the desktop
// before Open, because the tests expect the list to be filled once the dialog is loaded. The
// option starts as "old title", so an action that should leave it alone can be told from one that
// writes it.
class TaskList : public ::testing::Test {
 protected:
  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    desktop = twtest::FakeDesktop::Install();
    SetOptionString(&GenOptions.pszMixerTask, "old title");
  }
  void TearDown() override {
    // The handle is 0 when a test has destroyed its dialog itself.
    if (hwndDlg) WinDestroyWindow(hwndDlg);
    twtest::UninstallFakeDesktop();
    SetOptionString(&GenOptions.pszMixerTask, nullptr);
    WinDestroyMsgQueue(hmq);
  }
  // Loads the picker (modeless, so the test can act on it).
  void Open() {
    hwndDlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnTaskList, 0, DLG_WINDOWLIST, nullptr);
    ASSERT_NE(hwndDlg, 0u);
    hwndList = WinWindowFromID(hwndDlg, IDL_WINDOWLIST);
    ASSERT_NE(hwndList, 0u);
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    for (auto& it : tw::core::ListBoxItems(hwndList)) out.push_back(it.text);
    return out;
  }
  // The cast to SHORT keeps the sign: with nothing selected the reply is LIT_NONE, which is -1 and
  // would otherwise read as 65535.
  LONG Selected() {
    return static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
  }
  // A null option gets a text of its own, since a std::string cannot be built from null and ""
  // would hide the difference between no title and an empty one.
  std::string Task() { return GenOptions.pszMixerTask ? GenOptions.pszMixerTask : "(null)"; }

  HMQ hmq = 0;
  HWND hwndDlg = 0, hwndList = 0;
  std::shared_ptr<twtest::FakeDesktop> desktop;
};

TEST_F(TaskList, ListsVisibleTitlesNewestFirstWithTheFirstSelected) {
  desktop->Add("first in the list");
  desktop->Add("hidden panel", /*skipTaskList=*/true);
  desktop->Add("Volume Control");
  desktop->Add("xterm");
  Open();
  // The first entry of the window list is listed too, last.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"xterm", "Volume Control", "first in the list"}));
  EXPECT_EQ(Selected(), 0);
}

TEST_F(TaskList, OwnTaskListFramesAreListedInTheWindowManagersOrder) {
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TASKLIST, 0, 0};
  // Both frames are created before any entry is added, but "Queue View" is listed between the
  // others: its place comes from the AddOwn call, not from when the window was made.
  HWND hwndOwn = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Queue View", WS_VISIBLE, 0, 0, 10, 10, 0,
                                 HWND_TOP, 0, &fcd, nullptr);
  FRAMECDATA none{sizeof(FRAMECDATA), FCF_TITLEBAR, 0, 0};
  HWND hwndOther = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Settings", WS_VISIBLE, 0, 0, 10, 10, 0,
                                   HWND_TOP, 0, &none, nullptr);
  desktop->Add("Mixer");
  desktop->AddOwn(hwndOwn);
  desktop->AddOwn(hwndOther);  // no task-list entry: left out
  desktop->Add("Editor");
  Open();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Editor", "Queue View", "Mixer"}));
  WinDestroyWindow(hwndOwn);
  WinDestroyWindow(hwndOther);
}

TEST_F(TaskList, SelectEnterAndCancel) {
  struct Case {
    const char* what;
    std::function<void(HWND hwndDlg, HWND hwndList)> act;
    std::string task;
  };
  const Case cases[] = {
      {"Select takes the selected title",
       [](HWND d, HWND l) {
         // Index 1 of "xterm", "Volume Control", "first": the list runs opposite to the order of
         // the Add calls.
         tw::core::ListBoxUserSelect(l, 1);
         WinSendMsg(d, WM_COMMAND, MPFROMSHORT(IDB_TASKSELECT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
       },
       "Volume Control"},
      {"Enter in the list takes it like Select",
       [](HWND, HWND l) {
         tw::core::ListBoxUserSelect(l, 2);
         tw::core::ListBoxUserEnter(l);
       },
       "first"},
      {"Cancel keeps the title",
       [](HWND d, HWND l) {
         // Another row is selected first, so the case shows that a selection alone does not reach
         // the option.
         tw::core::ListBoxUserSelect(l, 1);
         WinSendMsg(d, WM_COMMAND, MPFROMSHORT(IDB_TASKCANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
       },
       "old title"},
  };
  desktop->Add("first");
  desktop->Add("Volume Control");
  desktop->Add("xterm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have replaced the title, so each one starts again from "old title".
    SetOptionString(&GenOptions.pszMixerTask, "old title");
    Open();
    c.act(hwndDlg, hwndList);
    twtest::Pump(hab);
    EXPECT_EQ(Task(), c.task);
    EXPECT_FALSE(WinIsWindowVisible(hwndDlg)) << "the picker is dismissed";
    WinDestroyWindow(hwndDlg);
    // Zeroed so that TearDown does not destroy the same window again.
    hwndDlg = 0;
  }
}

TEST_F(TaskList, SelectWithAnEmptyListChangesNothing) {
  desktop->Add("only hidden", /*skipTaskList=*/true);
  Open();
  EXPECT_TRUE(Listed().empty());
  WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(IDB_TASKSELECT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
  EXPECT_EQ(Task(), "old title");
  // The second round starts from no title at all: Select with nothing to take must leave null, not
  // turn it into an empty string.
  SetOptionString(&GenOptions.pszMixerTask, nullptr);
  Open();
  WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(IDB_TASKSELECT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
  EXPECT_EQ(Task(), "(null)");
}

}  // namespace
