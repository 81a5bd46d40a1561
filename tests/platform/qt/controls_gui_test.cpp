// The standard controls' widgets against the state the core keeps for them.
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <iterator>
#include <string>

#include "tests/platform/qt/qtfixture.h"

using namespace qttest;
using twtest::Rec;
using twtest::Recorder;

namespace {

class ControlsTest : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    frame = CreateFrame("Controls", FCF_TASKLIST, WS_VISIBLE | FS_DLGBORDER, 100, 100, 200, 100);
    ASSERT_TRUE(frame);
  }
  void TearDown() override { WinDestroyWindow(frame); }

  static void Type(QWidget* w, const QString& text) {
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
    }
  }
  static std::string Text(HWND hwnd) {
    char buf[64];
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
  }

  HWND frame = 0;
};

// The limit counts bytes; a field never shows more than the text it holds.
TEST_F(ControlsTest, TypedTextCutAtTheLimitIsWhatTheFieldShows) {
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"abcdef", "abcd"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"},  // four e-acute, two kept
      {"ab\xC3\xA9", "ab\xC3\xA9"},
      {"abc\xC3\xA9", "abc"},  // never half a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    HWND ef = WinCreateWindow(frame, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 10, 10, 150, 24,
                              frame, HWND_TOP, 10, nullptr, nullptr);
    ASSERT_TRUE(ef);
    WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(4), nullptr);
    auto* edit = qobject_cast<QLineEdit*>(tw::qt::WidgetOf(ef));
    ASSERT_TRUE(edit);
    edit->setFocus();
    Type(edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(Text(ef), c.kept);
    EXPECT_EQ(edit->text().toStdString(), c.kept);
    WinDestroyWindow(ef);
  }
}

// Screen readers are told what each kind of button is, with its label and
// check state, and a radio button pressed through them is chosen.
TEST_F(ControlsTest, ButtonsTellAssistiveTechnologyTheirKindAndState) {
  auto make = [this](const char* text, ULONG style, ULONG id) {
    // In template order, as a dialog makes them: the group runs from WS_GROUP on.
    return WinCreateWindow(frame, WC_BUTTON, text, WS_VISIBLE | style, 10, 10 + 12 * id, 80, 10,
                           frame, HWND_BOTTOM, id, nullptr, nullptr);
  };
  HWND r1 = make("~No Queuing", BS_AUTORADIOBUTTON | WS_GROUP, 1);
  HWND r2 = make("Append to Queue", BS_AUTORADIOBUTTON, 2);
  HWND cb = make("Loop Queue", BS_AUTOCHECKBOX | WS_GROUP, 3);
  HWND pb = make("OK", BS_PUSHBUTTON, 4);
  WinSendMsg(r1, BM_SETCHECK, MPFROMSHORT(1), nullptr);
  auto acc = [](HWND h) { return QAccessible::queryAccessibleInterface(tw::qt::WidgetOf(h)); };
  struct Case {
    HWND hwnd;
    QAccessible::Role role;
    const char* name;
    bool checked;
  } cases[] = {
      {r1, QAccessible::RadioButton, "No Queuing", true},
      {r2, QAccessible::RadioButton, "Append to Queue", false},
      {cb, QAccessible::CheckBox, "Loop Queue", false},
      {pb, QAccessible::Button, "OK", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface* a = acc(c.hwnd);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), c.role);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.name);
    EXPECT_EQ(a->state().checked != 0, c.checked);
  }
  EXPECT_TRUE(acc(r2)->state().checkable);
  QAccessibleActionInterface* act = acc(r2)->actionInterface();
  ASSERT_TRUE(act);
  act->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(r2, BM_QUERYCHECK, nullptr, nullptr)), 1);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(r1, BM_QUERYCHECK, nullptr, nullptr)), 0);
  EXPECT_TRUE(acc(r2)->state().checked);
  EXPECT_FALSE(acc(r1)->state().checked);
  for (HWND h : {r1, r2, cb, pb}) WinDestroyWindow(h);
}

// A dialog's fields and lists are named after their label for screen
// readers: the static text just before them (bitmaps between do not count),
// else the group box around them; a name the program gives stays.
TEST_F(ControlsTest, DialogFieldsAndListsAreNamedAfterTheirLabels) {
  const ULONG kText = WS_VISIBLE | SS_TEXT, kGroup = WS_VISIBLE | SS_GROUPBOX;
  const ULONG kField = WS_VISIBLE | WS_TABSTOP, kBitmap = WS_VISIBLE | SS_BITMAP;
  static const TWDLGITEM items[] = {
      {WC_STATIC, "~Parameters ", 1, 2, 60, 80, 8, kText},
      {WC_ENTRYFIELD, "", 2, 2, 50, 80, 8, kField},
      {WC_STATIC, "Extensions", 3, 100, 2, 90, 70, kGroup},
      {WC_ENTRYFIELD, "", 4, 104, 50, 30, 8, kField},
      {WC_STATIC, "#202", 5, 140, 50, 20, 16, kBitmap},
      {WC_LISTBOX, "", 6, 104, 6, 40, 30, kField},
      {WC_STATIC, "Hint", 7, 2, 30, 60, 8, kText},
      {WC_STATIC, "#202", 8, 2, 20, 20, 16, kBitmap},
      {WC_LISTBOX, "", 9, 30, 6, 40, 20, kField},
      {WC_BUTTON, "OK", 10, 2, 2, 20, 10, WS_VISIBLE | BS_PUSHBUTTON},
      {WC_LISTBOX, "", 11, 30, 30, 40, 8, kField},
  };
  static const TWDLGTEMPLATE templates[] = {
      {7300, "Labels", 10, 10, 200, 90, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR, items,
       std::size(items), 0},
  };
  TwRegisterDialogs(templates, std::size(templates));
  HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, nullptr, 0, 7300, nullptr);
  ASSERT_TRUE(dlg);
  auto name = [dlg](ULONG id) {
    QAccessibleInterface* a =
        QAccessible::queryAccessibleInterface(tw::qt::WidgetOf(WinWindowFromID(dlg, id)));
    return a ? a->text(QAccessible::Name).toStdString() : std::string("(none)");
  };
  EXPECT_EQ(name(2), "Parameters");
  EXPECT_EQ(name(4), "Extensions");  // in the group, after no label
  EXPECT_EQ(name(6), "Extensions");  // after a bitmap that follows a field
  EXPECT_EQ(name(9), "Hint");        // the bitmap between does not count
  EXPECT_EQ(name(11), "");           // after a button, in no group
  WinSetAccessibleName(WinWindowFromID(dlg, 2), "Player parameters");
  EXPECT_EQ(name(2), "Player parameters");
  WinDestroyWindow(dlg);
}

// Only a list box with LS_HORZSCROLL scrolls a long item into view.
TEST_F(ControlsTest, ListBoxesScrollSidewaysWhenTheirStyleSaysSo) {
  for (ULONG style : {ULONG{0}, ULONG{LS_HORZSCROLL}}) {
    SCOPED_TRACE(style);
    HWND lb = WinCreateWindow(frame, WC_LISTBOX, "", WS_VISIBLE | style, 10, 10, 80, 60, frame,
                              HWND_TOP, 11, nullptr, nullptr);
    WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_END),
               MPFROMP("a player name far too long for a list box of eighty pixels.EXE"));
    auto* list = qobject_cast<QListWidget*>(tw::qt::WidgetOf(lb));
    ASSERT_TRUE(list);
    Settle();
    QScrollBar* bar = list->horizontalScrollBar();
    EXPECT_EQ(bar->isVisible(), style != 0);
    EXPECT_EQ(bar->maximum() > 0, style != 0);
    WinDestroyWindow(lb);
  }
}

// Clicking a list after typing into a field tells the owner that the field
// lost the focus before it tells it of the new selection, so the owner can
// store the text for the item that was selected while it was typed.
TEST_F(ControlsTest, FieldLosesTheFocusBeforeTheClickedListSelects) {
  HWND owner = Recorder::Create(frame, 30, frame);
  HWND ef = WinCreateWindow(frame, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 10, 70, 150, 20,
                            owner, HWND_TOP, 222, nullptr, nullptr);
  HWND lb = WinCreateWindow(frame, WC_LISTBOX, "", WS_VISIBLE, 10, 5, 150, 60, owner, HWND_TOP, 209,
                            nullptr, nullptr);
  for (const char* t : {"first", "second"})
    WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
  auto* edit = qobject_cast<QLineEdit*>(tw::qt::WidgetOf(ef));
  auto* list = qobject_cast<QListWidget*>(tw::qt::WidgetOf(lb));
  ASSERT_TRUE(edit && list);
  QWidget* top = edit->window();
  top->activateWindow();
  QApplication::setActiveWindow(top);
  Settle();
  Recorder::Only({WM_CONTROL});
  edit->setFocus(Qt::MouseFocusReason);
  Settle();
  Type(edit, "x");
  Recorder::Clear();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(list->item(1)).center());
  Settle();
  auto ctl = [](USHORT id, USHORT code, HWND from) {
    return Rec(30, WM_CONTROL, reinterpret_cast<uintptr_t>(MPFROM2SHORT(id, code)), from, true);
  };
  EXPECT_MESSAGES("click on the list", {ctl(222, EN_KILLFOCUS, ef), ctl(209, LN_SELECT, lb)});
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)), 1);
  Recorder::Reset();
  WinDestroyWindow(owner);
}

TEST_F(ControlsTest, AlarmOnTheOffscreenScreenIsSilent) {
  EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_NOTE));
}

}  // namespace
