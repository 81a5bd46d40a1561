// The dialog keys on real widgets: the control that Tab, Shift+Tab or an
// arrow moves to shows that it has the focus, as a desktop dialog's does;
// Enter presses the focused or the default button; the toolkit's own windows
// over a dialog (message boxes, file dialogs) keep their keys.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>
#include <iterator>
#include <vector>

#include "tests/platform/qt/qtfixture.h"

using namespace qttest;

namespace {

std::vector<USHORT> g_commands;
std::vector<BOOL> g_menus;  // WM_CONTEXTMENU: asked for by the pointer?

// Keeps its commands, so a pressed button leaves the dialog up.
MRESULT EXPENTRY CommandLog(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) {
    g_commands.push_back(SHORT1FROMMP(mp1));
    return nullptr;
  }
  if (msg == WM_CONTEXTMENU) g_menus.push_back(SHORT2FROMMP(mp2) || SHORT1FROMMP(mp2));
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class DialogKeysTest : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    static const TWDLGITEM items[] = {
        {WC_BUTTON, "First", 11, 4, 30, 40, 12, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {WC_BUTTON, "Second", 12, 50, 30, 40, 12,
         WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT},
        {WC_BUTTON, "Tick", 13, 4, 10, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    };
    static const TWDLGTEMPLATE templates[] = {
        {7200, "Keys", 10, 10, 110, 50, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU,
         items, std::size(items), 11},
    };
    TwRegisterDialogs(templates, std::size(templates));
    g_commands.clear();
    g_menus.clear();
    dlg = WinLoadDlg(HWND_DESKTOP, 0, CommandLog, 0, 7200, nullptr);
    ASSERT_TRUE(dlg);
    tw::qt::WidgetOf(dlg)->activateWindow();
    Settle();
  }
  void TearDown() override {
    if (dlg) WinDestroyWindow(dlg);
  }
  QWidget* Item(ULONG id) { return tw::qt::WidgetOf(WinWindowFromID(dlg, id)); }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_TRUE(w);
    SendKey(w, key, mods);
  }
  void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    Settle();
  }
  static QImage Look(QWidget* w) { return w->grab().toImage(); }

  HWND dlg = 0;
};

TEST_F(DialogKeysTest, TheControlTheKeysMoveToShowsTheFocus) {
  ASSERT_TRUE(Item(11) && Item(12) && Item(13));
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, 11));
  Settle();
  const QImage second = Look(Item(12)), tick = Look(Item(13));

  Key(Qt::Key_Tab);
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, 12));
  EXPECT_TRUE(Look(Item(12)) != second)
      << "the button Tab moved to looks as it did without the focus";

  Key(Qt::Key_Tab);
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, 13));
  EXPECT_TRUE(Look(Item(13)) != tick)
      << "the check box Tab moved to looks as it did without the focus";
  EXPECT_TRUE(Look(Item(12)) == second) << "the button Tab left still looks focused";
}

TEST_F(DialogKeysTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
  struct Case {
    const char* what;
    ULONG focus;
    int key;
    USHORT want;
  } cases[] = {
      {"a push button with the focus", 11, Qt::Key_Return, 11},
      {"the keypad's Enter", 11, Qt::Key_Enter, 11},
      {"the default button from a check box", 13, Qt::Key_Return, 12},
  };
  for (const Case& c : cases) {
    g_commands.clear();
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, c.focus));
    Settle();
    Key(c.key);
    EXPECT_EQ(g_commands, std::vector<USHORT>{c.want}) << c.what;
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, c.focus)) << c.what;
  }
}

// Shift+F10 asks for the context menu from the keyboard, as the menu key
// does: the window around the focused button gets the request.
TEST_F(DialogKeysTest, ShiftF10AsksForTheContextMenu) {
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, 11));
  Settle();
  Key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(g_menus, std::vector<BOOL>{FALSE});
  EXPECT_TRUE(g_commands.empty());
}

// A toolkit window over the dialog, as a message box or the file dialog is:
// Tab moves between its own buttons and Escape closes it; the dialog under
// it sees neither key.
TEST_F(DialogKeysTest, AToolkitWindowOverTheDialogKeepsItsKeys) {
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, 11));
  Settle();
  QDialog box(tw::qt::WidgetOf(dlg));
  auto* yes = new QPushButton(QStringLiteral("Yes"), &box);
  auto* no = new QPushButton(QStringLiteral("No"), &box);
  no->move(0, 40);
  box.show();
  box.activateWindow();
  yes->setFocus();
  Settle();
  ASSERT_EQ(QApplication::focusWidget(), yes);
  SendKey(yes, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), no) << "Tab left the box";
  SendKey(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(box.isVisible()) << "Escape did not reach the box";
  EXPECT_TRUE(g_commands.empty()) << "the dialog under the box got a command";
}

}  // namespace
