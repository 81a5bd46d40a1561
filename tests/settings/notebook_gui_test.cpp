// The setup notebook through its real windows, offscreen, beside a real
// control window: the General page's filling, the options that act at once,
// collecting when the page loses activation, Find, the keys, and OK.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <string>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "platform/core/backend.h"
#include "platform/core/filedlg.h"
#include "platform/qt/qtwin.h"
#include "resources/ids.h"
#include "settings/notebook.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "tests/support/controlwindow.h"

namespace {

class Setup : public twtest::ControlWindow {
 protected:
  void SetUp() override {
    ControlWindow::SetUp();
    swpWinPos.x = 500;
    swpWinPos.y = 400;
  }
  void TearDown() override {
    tw::setFileDialogAnswerer(nullptr);
    if (dlg && WinIsWindow(0, dlg)) WinDestroyWindow(dlg);
    ControlWindow::TearDown();
    SetOptionString(&GenOptions.pszMixerExe, nullptr);
    SetOptionString(&GenOptions.pszMixerTask, nullptr);
  }
  // The control window, then the notebook as the Settings command builds it
  // (modeless here, so that the test can work it).
  void Open() {
    Load();
    dlg = WinLoadDlg(HWND_DESKTOP, hwnd, fnNoteBook, 0, DLG_NOTEBOOK, nullptr);
    ASSERT_TRUE(dlg);
    WinEnableWindow(hwnd, FALSE);  // as while the Settings command waits for the notebook
    WinShowWindow(dlg, TRUE);
    page = BookData1[0].FrameHwnd;
    ASSERT_TRUE(page);
    tw::qt::WidgetOf(dlg)->activateWindow();
    Settle();
  }
  HWND Item(ULONG id) { return WinWindowFromID(page, id); }
  bool Checked(ULONG id) { return SHORT1FROMMR(WinSendMsg(Item(id), BM_QUERYCHECK, 0, 0)) != 0; }
  void Click(HWND hwnd) {
    auto* b = qobject_cast<QAbstractButton*>(tw::qt::WidgetOf(hwnd));
    ASSERT_TRUE(b) << WinQueryWindowUShort(hwnd, QWS_ID);
    // A click of the pointer takes the focus first (Qt gives it only for
    // events from the window system, not for these).
    if (b->focusPolicy() & Qt::ClickFocus) b->setFocus(Qt::MouseFocusReason);
    b->click();
    Settle();
  }
  QTabBar* Tabs() {
    QWidget* book = tw::qt::WidgetOf(WinWindowFromID(dlg, ID_NOTEBOOK));
    return book ? book->findChild<QTabBar*>() : nullptr;
  }
  void Turn(int index) {
    ASSERT_TRUE(Tabs());
    Tabs()->setFocus(Qt::MouseFocusReason);  // a click on a tab takes the focus
    Tabs()->setCurrentIndex(index);
    Settle();
  }
  void Type(ULONG id, const char* text) {
    auto* e = qobject_cast<QLineEdit*>(tw::qt::WidgetOf(Item(id)));
    ASSERT_TRUE(e);
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(e, &del);
    for (const char* p = text; *p; ++p) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*p)));
      QApplication::sendEvent(e, &key);
    }
    Settle();
  }
  void Key(int key) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_TRUE(w);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    Settle();
  }
  // The user's profile, in the configuration directory of the test's TempDir.
  std::string Profile() { return twtest::ReadFile(dir.File("config/tunewell/Tunewell.INI")); }
  bool Saved(const char* line) { return Profile().find(line) != std::string::npos; }
  SWP MainPos() {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }

  HWND dlg = 0, page = 0;
};

TEST_F(Setup, OpensOnTheGeneralPageWithTheStoredRuleChecked) {
  struct Case {
    ULONG fNewAction;
    ULONG checked;  // 0: none
  } cases[] = {{0, IDR_NOQUEUING}, {1, IDR_APPEND}, {2, IDR_INSERT}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fNewAction);
    GenOptions.fNewAction = c.fNewAction;
    Open();
    EXPECT_TRUE(WinIsWindowVisible(page));
    ASSERT_TRUE(Tabs());
    EXPECT_EQ(Tabs()->currentIndex(), 0);
    EXPECT_EQ(Tabs()->tabText(0).toStdString(), "General");
    for (ULONG id : {IDR_NOQUEUING, IDR_APPEND, IDR_INSERT})
      EXPECT_EQ(Checked(id), id == c.checked);
    // A stored value outside 0-2 stays when the page is collected.
    Turn(2);
    EXPECT_EQ(GenOptions.fNewAction, c.fNewAction);
    WinDestroyWindow(dlg);
    WinDestroyWindow(hwnd);
    dlg = hwnd = 0;
  }
}

TEST_F(Setup, TurningThePageCollectsItAndOkWritesTheProfile) {
  Open();
  EXPECT_FALSE(Checked(IDC_QUEUELOOPING));
  Click(Item(IDC_QUEUELOOPING));
  Click(Item(IDR_INSERT));
  Type(IDE_MIXERTASK, "Volume");
  EXPECT_EQ(GenOptions.fQueueLooping, 0u);  // not yet: the page is still active
  Turn(1);
  EXPECT_EQ(GenOptions.fQueueLooping, 1u);
  EXPECT_EQ(GenOptions.fNewAction, 2u);
  ASSERT_TRUE(GenOptions.pszMixerTask);
  EXPECT_STREQ(GenOptions.pszMixerTask, "Volume");
  EXPECT_FALSE(Saved("QueueLooping = hex:01000000"));
  Click(WinWindowFromID(dlg, IDB_SETUPOK));
  EXPECT_FALSE(WinIsWindowVisible(dlg));
  EXPECT_TRUE(Saved("QueueLooping = hex:01000000"));
  EXPECT_TRUE(Saved("NewAction = hex:02000000"));
  EXPECT_TRUE(Saved("ExtMixerTask = Volume"));
}

TEST_F(Setup, MiniViewSwitchesAtOnceAndIsSavedEvenAfterEscape) {
  Open();
  EXPECT_EQ(MainPos().cy, 110);
  Click(Item(IDC_MINIVIEW));
  EXPECT_EQ(MainPos().cy, 74);
  EXPECT_EQ(GenOptions.fMiniView, 1u);
  EXPECT_TRUE(Saved("MiniView = hex:01000000"));
  // Escape on the notebook's tabs closes without writing the profile again.
  Click(Item(IDC_AUTOPLAY));
  Turn(2);
  EXPECT_EQ(GenOptions.fAutoPlay, 1u);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(WinIsWindowVisible(dlg));
  EXPECT_TRUE(Saved("MiniView = hex:01000000"));
  EXPECT_TRUE(Saved("AutoPlay = hex:00000000"));
}

TEST_F(Setup, TheMixerButtonFollowsTheMixerPathInTheFullView) {
  SetOptionString(&GenOptions.pszMixerExe, "C:\\usr\\bin\\mixer");
  Open();
  HWND mixer = WinWindowFromID(hwnd, IDB_MIXER);
  EXPECT_TRUE(WinIsWindowVisible(mixer));
  Type(IDE_MIXEREXE, "");
  Turn(1);
  EXPECT_STREQ(GenOptions.pszMixerExe, "");
  EXPECT_FALSE(WinIsWindowVisible(mixer));
  Turn(0);
  Type(IDE_MIXEREXE, "C:\\usr\\bin\\alsamixer");
  Turn(2);
  EXPECT_STREQ(GenOptions.pszMixerExe, "C:\\usr\\bin\\alsamixer");
  EXPECT_TRUE(WinIsWindowVisible(mixer));
  // In the mini view the button is left alone: a path does not show it.
  Turn(0);
  Type(IDE_MIXEREXE, "");
  Click(Item(IDC_MINIVIEW));
  Type(IDE_MIXEREXE, "C:\\usr\\bin\\alsamixer");
  Turn(1);
  EXPECT_EQ(GenOptions.fMiniView, 1u);
  EXPECT_FALSE(WinQueryWindowULong(mixer, QWL_STYLE) & WS_VISIBLE);
}

TEST_F(Setup, FindFillsTheMixerPathAndCancelChangesNothing) {
  SetOptionString(&GenOptions.pszMixerExe, "C:\\old\\mixer");
  Open();
  tw::FileDialogRequest seen;
  tw::setFileDialogAnswerer([&](const tw::FileDialogRequest& r) {
    seen = r;
    return tw::FileDialogAnswer{};  // Cancel
  });
  Click(Item(IDB_FINDMIXER));
  EXPECT_EQ(seen.title, "Select the Mixers EXE file");
  EXPECT_TRUE(seen.patterns == std::vector<std::string>{"*"});  // programs have no extension
  EXPECT_STREQ(GenOptions.pszMixerExe, "C:\\old\\mixer");
  char text[64];
  WinQueryWindowText(Item(IDE_MIXEREXE), sizeof text, text);
  EXPECT_STREQ(text, "C:\\old\\mixer");

  tw::setFileDialogAnswerer([](const tw::FileDialogRequest&) {
    return tw::FileDialogAnswer{true, {"C:\\usr\\bin\\new mixer"}};
  });
  Click(Item(IDB_FINDMIXER));
  EXPECT_STREQ(GenOptions.pszMixerExe, "C:\\usr\\bin\\new mixer");
  WinQueryWindowText(Item(IDE_MIXEREXE), sizeof text, text);
  EXPECT_STREQ(text, "C:\\usr\\bin\\new mixer");
}

TEST_F(Setup, TasksShowsTheTitleThePickerTook) {
  Open();
  // The picker runs modally; this stands in for the user taking a title.
  QTimer::singleShot(200, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      HWND h = tw::qt::WindowOf(w);
      if (!w->isVisible() || WinQueryWindowUShort(h, QWS_ID) != DLG_WINDOWLIST) continue;
      SetOptionString(&GenOptions.pszMixerTask, "Picked Mixer");
      WinPostMsg(h, WM_COMMAND, MPFROMSHORT(IDB_TASKCANCEL), 0);
    }
  });
  Click(Item(IDB_TASKS));
  char text[64];
  WinQueryWindowText(Item(IDE_MIXERTASK), sizeof text, text);
  EXPECT_STREQ(text, "Picked Mixer");
}

TEST_F(Setup, EscapeOnTheGeneralPageDoesNothingOnOkItClosesWithoutSaving) {
  Open();
  Click(Item(IDC_QUEUELOOPING));
  auto* e = tw::qt::WidgetOf(Item(IDE_MIXEREXE));
  e->setFocus(Qt::MouseFocusReason);
  Settle();
  Key(Qt::Key_Escape);
  EXPECT_TRUE(WinIsWindowVisible(dlg));
  EXPECT_TRUE(WinIsWindowVisible(page));
  // Tab from the page's last stop leaves the page for OK.
  WinSetFocus(HWND_DESKTOP, Item(IDC_AUTOCLEAR));
  Key(Qt::Key_Tab);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, IDB_SETUPOK));
  EXPECT_EQ(GenOptions.fQueueLooping, 1u);  // collected on leaving the page
  Key(Qt::Key_Escape);
  EXPECT_FALSE(WinIsWindowVisible(dlg));
  EXPECT_FALSE(Saved("QueueLooping = hex:01000000"));
}

TEST_F(Setup, RandomizeQueueIsGreyedAndDoesNothing) {
  Open();
  QWidget* w = tw::qt::WidgetOf(Item(IDC_RANDOMIZE));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isEnabled());
  WinSendMsg(Item(IDC_RANDOMIZE), BM_CLICK, 0, 0);
  Settle();
  EXPECT_FALSE(Checked(IDC_RANDOMIZE));
  // The arrows move through the queuing rules and check them.
  WinSetFocus(HWND_DESKTOP, Item(IDR_APPEND));
  Key(Qt::Key_Down);
  EXPECT_TRUE(Checked(IDR_INSERT));
  EXPECT_FALSE(Checked(IDR_APPEND));
}

}  // namespace
