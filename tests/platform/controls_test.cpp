// Standard controls on the null backend: what buttons, entry fields and list
// boxes hold and what they tell their owner (a recording window).
#include "platform/core/controls.h"

#include <string>

#include "platform/os2.h"
#include "tests/support/recorder.h"

using twtest::Rec;
using twtest::Recorder;

namespace {

// Drives buttons, entry fields and list boxes by window messages and by tw::core calls that stand
// for user actions, then checks control state and what their owner received. SetUp registers the
// control classes before a test creates its controls and narrows recording to WM_COMMAND and
// WM_CONTROL. The owner has id 1, which leads each expected record, followed by the message, its
// two parameters and a flag. That flag is false for the button's command, which needs a Pump, and
// true for the notifications, which are checked without one.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::core::RegisterControlClasses();
    Recorder::Register(pm.hab);
    Recorder::Reset();
    Recorder::Only({WM_COMMAND, WM_CONTROL});
    owner = Recorder::Create(HWND_DESKTOP, 1);
  }
  void TearDown() override {
    // The controls are children of the owner and go with it. The recorder is reset last because
    // its state is static and would reach the next test.
    WinDestroyWindow(owner);
    Recorder::Reset();
  }
  // The owner is also the parent. HWND_BOTTOM puts each control behind its earlier siblings, so
  // creation order becomes sibling order, on which the radio groups depend.
  HWND Make(PCSZ cls, ULONG id, ULONG style, PCSZ text = "") {
    return WinCreateWindow(owner, cls, text, WS_VISIBLE | style, 0, 0, 50, 10, owner, HWND_BOTTOM,
                           id, nullptr, nullptr);
  }
  // First parameter of WM_CONTROL: control id in the low 16 bits, notification code in the high
  // 16.
  static uintptr_t Ctl(USHORT id, USHORT code) {
    return reinterpret_cast<uintptr_t>(MPFROM2SHORT(id, code));
  }
  twtest::Pm pm;
  HWND owner = 0;
};

TEST_F(Controls, PushButtonPostsItsCommandUnlessDisabled) {
  HWND b = Make(WC_BUTTON, 115, BS_PUSHBUTTON | BS_BITMAP | BS_NOPOINTERFOCUS, "#9002");
  tw::core::ButtonUserClick(b);
  // The second click must add nothing, so one command remains in the expected list.
  WinEnableWindow(b, FALSE);
  tw::core::ButtonUserClick(b);
  twtest::Pump(pm.hab);
  EXPECT_MESSAGES("click",
                  {{1, WM_COMMAND, 115,
                    reinterpret_cast<uintptr_t>(MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE)), false}});
}

TEST_F(Controls, CheckBoxesAndRadioGroups) {
  HWND check = Make(WC_BUTTON, 10, BS_AUTOCHECKBOX | WS_GROUP);
  // WS_GROUP opens a group that runs to the next sibling with that style: r1, r2 and r3 have
  // indexes 0, 1 and 2.
  HWND r1 = Make(WC_BUTTON, 11, BS_AUTORADIOBUTTON | WS_GROUP);
  HWND r2 = Make(WC_BUTTON, 12, BS_AUTORADIOBUTTON);
  HWND r3 = Make(WC_BUTTON, 13, BS_AUTORADIOBUTTON);
  HWND other = Make(WC_BUTTON, 14, BS_AUTORADIOBUTTON | WS_GROUP);  // the next group

  // BM_SETCHECK changes the state silently and returns the old one.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(check, BM_SETCHECK, MPFROMSHORT(1), 0)), 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(check, BM_QUERYCHECK, 0, 0)), 1);
  // The result is an unsigned 16-bit value, so "none checked" arrives as 0xFFFF and equals -1 only
  // after the cast.
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(r2, BM_QUERYCHECKINDEX, 0, 0))), -1);
  WinSendMsg(r2, BM_SETCHECK, MPFROMSHORT(1), 0);
  WinSendMsg(other, BM_SETCHECK, MPFROMSHORT(1), 0);
  EXPECT_MESSAGES("silent", {});
  // Any member can be asked for its group's index: r1 answers 1, the position of r2.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(r1, BM_QUERYCHECKINDEX, 0, 0)), 1);

  // Clicks: the check box toggles, a radio button takes the check from the
  // others of its group only; each tells the owner.
  tw::core::ButtonUserClick(check);
  tw::core::ButtonUserClick(r3);
  EXPECT_EQ(tw::core::ButtonCheckState(check), 0);
  EXPECT_EQ(tw::core::ButtonCheckState(r2), 0);
  EXPECT_EQ(tw::core::ButtonCheckState(r3), 1);
  EXPECT_EQ(tw::core::ButtonCheckState(other), 1);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(r2, BM_QUERYCHECKINDEX, 0, 0)), 2);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(other, BM_QUERYCHECKINDEX, 0, 0)), 0);
  // BM_CLICK acts like a user's click, unlike BM_SETCHECK: it toggles the box from 0 back to 1 and
  // notifies the owner.
  WinSendMsg(check, BM_CLICK, 0, 0);
  EXPECT_EQ(tw::core::ButtonCheckState(check), 1);
  // Radio button r2 lost its check to r3 without a record of its own; only the clicked button
  // reports.
  EXPECT_MESSAGES("clicks", {{1, WM_CONTROL, Ctl(10, BN_CLICKED), check, true},
                             {1, WM_CONTROL, Ctl(13, BN_CLICKED), r3, true},
                             {1, WM_CONTROL, Ctl(10, BN_CLICKED), check, true}});
}

TEST_F(Controls, EntryFieldLimitAndNotifications) {
  HWND e = Make(WC_ENTRYFIELD, 222, ES_MARGIN, "old");
  EXPECT_EQ(tw::core::EntryTextLimit(e), ES_DEFAULTTEXTLIMIT);
  WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMSHORT(5), 0);
  // What the program sets stays whole; what the user types is cut at the
  // limit, never inside a UTF-8 character.
  WinSetWindowText(e, "longer than five");
  EXPECT_EQ(WinQueryWindowTextLength(e), 16);
  // The limit counts bytes. In the last case the two-byte character would fill bytes 5 and 6, so
  // it is dropped whole and four bytes stay. Each typed text replaces the field's contents.
  struct {
    std::string typed, kept;
  } cases[] = {{"abc", "abc"}, {"abcdefgh", "abcde"}, {"abcd\xc3\x9f", "abcd"}};
  for (auto& c : cases) {
    tw::core::EntryUserText(e, c.typed);
    char buf[16];
    WinQueryWindowText(e, sizeof buf, buf);
    EXPECT_EQ(std::string(buf), c.kept) << c.typed;
  }
  // Reading the changed flag also clears it, hence TRUE and then FALSE.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(e, EM_QUERYCHANGED, 0, 0)), TRUE);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(e, EM_QUERYCHANGED, 0, 0)), FALSE);
  Recorder::Clear();
  tw::core::EntryUserFocus(e, true);
  tw::core::EntryUserFocus(e, false);
  EXPECT_MESSAGES("focus", {{1, WM_CONTROL, Ctl(222, EN_SETFOCUS), e, true},
                            {1, WM_CONTROL, Ctl(222, EN_KILLFOCUS), e, true}});
}

TEST_F(Controls, ListBoxItemsAndSelection) {
  HWND lb = Make(WC_LISTBOX, 209, 0);
  auto insert = [&](LONG at, PCSZ text) {
    return static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(at), MPFROMP(text))));
  };
  EXPECT_EQ(insert(LIT_END, "mpg123"), 0);
  EXPECT_EQ(insert(LIT_END, "play"), 1);
  EXPECT_EQ(insert(0, "first"), 0);
  EXPECT_EQ(insert(9, "bad index"), LIT_ERROR);
  // Sorting ignores case: by byte value "Ogg123" would come before "first" and get index 0.
  EXPECT_EQ(insert(LIT_SORTASCENDING, "Ogg123"), 2);  // first, mpg123, Ogg123, play
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, 0, 0)), 4);

  char buf[8];
  // The parameter packs item index 1 and buffer size 4. The size includes the terminator, so three
  // characters of "mpg123" are copied and counted.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(1, 4), buf)), 3);
  EXPECT_STREQ(buf, "mpg");
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(2), 0)), 6);
  EXPECT_EQ(
      static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(4), 0))),
      LIT_ERROR);

  // Selecting, by the program or the user, tells the owner; one selection.
  auto selection = [&] {
    return static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
  };
  EXPECT_EQ(selection(), LIT_NONE);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE))), TRUE);
  tw::core::ListBoxUserSelect(lb, 3);
  EXPECT_EQ(selection(), 3);
  tw::core::ListBoxUserEnter(lb);
  // An index outside the list fails and sends no notification, so the three records below are
  // complete.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(7), MPFROMSHORT(TRUE))), FALSE);
  EXPECT_MESSAGES("selection", {{1, WM_CONTROL, Ctl(209, LN_SELECT), lb, true},
                                {1, WM_CONTROL, Ctl(209, LN_SELECT), lb, true},
                                {1, WM_CONTROL, Ctl(209, LN_ENTER), lb, true}});

  // Deleting the selected item leaves no selection.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_DELETEITEM, MPFROMSHORT(3), 0)), 3);
  EXPECT_EQ(selection(), LIT_NONE);
  // Three items are left, with indexes 0 to 2, so the same index is now out of range.
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(lb, LM_DELETEITEM, MPFROMSHORT(3), 0))),
            LIT_ERROR);
  WinSendMsg(lb, LM_DELETEALL, 0, 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, 0, 0)), 0);
}

TEST_F(Controls, MultipleSelectionListWalksTheSelection) {
  HWND lb = WinCreateWindow(owner, WC_LISTBOX, "", WS_VISIBLE | LS_MULTIPLESEL, 0, 0, 50, 50, owner,
                            HWND_BOTTOM, 5, nullptr, nullptr);
  for (PCSZ t : {"a", "b", "c", "d"})
    WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_END), (MPARAM)t);
  WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE));
  std::vector<SHORT> sel;
  // LIT_FIRST asks for the first selected item; passing an index back asks for the next one after
  // it. The walk gives 1, 3 and then LIT_NONE, the only way out of the loop.
  for (SHORT i = LIT_FIRST;;) {
    i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(i), 0)));
    if (i == LIT_NONE) break;
    sel.push_back(i);
  }
  EXPECT_EQ(sel, (std::vector<SHORT>{1, 3}));
}

}  // namespace
