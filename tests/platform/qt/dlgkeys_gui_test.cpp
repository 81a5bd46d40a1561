// The dialog keys on real widgets: the control that Tab, Shift+Tab or an
// arrow moves to shows that it has the focus, as a desktop dialog's does.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <iterator>

#include "tests/platform/qt/qtfixture.h"

using namespace qttest;

namespace {

class DialogKeysTest : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    static const TWDLGITEM items[] = {
        {WC_BUTTON, "First", 11, 4, 30, 40, 12, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {WC_BUTTON, "Second", 12, 50, 30, 40, 12, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {WC_BUTTON, "Tick", 13, 4, 10, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    };
    static const TWDLGTEMPLATE templates[] = {
        {7200, "Keys", 10, 10, 110, 50, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU,
         items, std::size(items), 11},
    };
    TwRegisterDialogs(templates, std::size(templates));
    dlg = WinLoadDlg(HWND_DESKTOP, 0, WinDefDlgProc, 0, 7200, nullptr);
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

}  // namespace
