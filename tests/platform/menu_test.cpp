// Menus on the null backend: loading a table with a submenu and separator,
// item attributes, and the messages a popup menu sends its owner.
#include <iterator>

#include "platform/core/controls.h"
#include "platform/os2.h"
#include "tests/support/recorder.h"

using twtest::Recorder;

namespace {

// Takes menu 7100 from its static table through loading to the messages its owner gets. The first
// number of a row is its depth, so the two rows with 1 go into the submenu above them and six rows
// make four top items. The fixture loads the menu anew for each test, which reads it back through
// MenuItems and window messages; for popups an installed function plays the user and returns the
// chosen id.
const TWMENUITEM kItems[] = {
    {0, 1, "One", MIS_TEXT},        {0, 2, "Sub", MIS_TEXT | MIS_SUBMENU},
    {1, 21, "Inner", MIS_TEXT},     {1, 22, "Off", MIS_TEXT, MIA_DISABLED},
    {0, 0, nullptr, MIS_SEPARATOR}, {0, 3, "Three", MIS_TEXT},
};
const TWMENUTEMPLATE kMenus[] = {{7100, kItems, std::size(kItems)}};
TW_RESOURCES(RegisterTestMenus) {
  TwRegisterMenus(kMenus, std::size(kMenus));
}

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::Register(pm.hab);
    Recorder::Reset();
    Recorder::Only({WM_COMMAND, WM_MENUEND});
    owner = Recorder::Create(HWND_DESKTOP, 1);
    menu = WinLoadMenu(HWND_OBJECT, 0, 7100);
  }
  void TearDown() override {
    // The answerer from the popup test refers to that test's locals, so it is removed before
    // anything else here.
    tw::core::SetPopupMenuAnswerer(nullptr);
    WinDestroyWindow(menu);
    WinDestroyWindow(owner);
    Recorder::Reset();
  }
  USHORT Attr(USHORT id, bool deep) {
    return SHORT1FROMMR(
        WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, deep), MPFROMSHORT(0xFFFF)));
  }
  twtest::Pm pm;
  HWND owner = 0, menu = 0;
};

TEST_F(Menus, LoadsItemsSubmenusAndSeparators) {
  ASSERT_NE(menu, 0u);
  EXPECT_EQ(WinLoadMenu(HWND_OBJECT, 0, 4711), 0u);
  auto items = tw::core::MenuItems(menu);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].text, "Sub");
  EXPECT_EQ(items[2].afStyle, MIS_SEPARATOR);
  EXPECT_EQ(items[3].id, 3);
  auto sub = tw::core::MenuItems(items[1].hwndSubMenu);
  ASSERT_EQ(sub.size(), 2u);
  EXPECT_EQ(sub[0].text, "Inner");
  EXPECT_EQ(sub[1].afAttribute, MIA_DISABLED);
  char text[8];
  // The second half of mp1 is the buffer size, not a search flag, yet item 21 is found inside the
  // submenu. The result counts 5 letters without the ending zero.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(21, sizeof text), text)),
            5);
  EXPECT_STREQ(text, "Inner");
}

TEST_F(Menus, ItemAttributesSearchSubmenusOnlyWhenAsked) {
  auto set = [&](USHORT id, bool deep, USHORT mask, USHORT data) {
    return SHORT1FROMMR(
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, deep), MPFROM2SHORT(mask, data)));
  };
  EXPECT_TRUE(set(3, false, MIA_CHECKED, MIA_CHECKED));
  EXPECT_EQ(Attr(3, false), MIA_CHECKED);
  EXPECT_TRUE(set(3, false, MIA_CHECKED, 0));
  EXPECT_EQ(Attr(3, false), 0);
  EXPECT_FALSE(set(21, false, MIA_DISABLED, MIA_DISABLED));
  EXPECT_EQ(Attr(21, true), 0);
  EXPECT_TRUE(set(21, true, MIA_DISABLED, MIA_DISABLED));
  EXPECT_EQ(Attr(21, true), MIA_DISABLED);
  // The mask keeps the other attributes.
  EXPECT_TRUE(set(21, true, MIA_CHECKED, 0xFFFF));
  EXPECT_EQ(Attr(21, true), MIA_DISABLED | MIA_CHECKED);
}

TEST_F(Menus, PopupEndsWithMenuEndThenTheChosenCommand) {
  // A command follows only an enabled item that opens no submenu; 0 stands for a menu closed
  // without a choice.
  struct Case {
    const char* what;
    ULONG chosen;
    bool command;
  } cases[] = {{"top item", 1, true},
               {"submenu item", 21, true},
               {"nothing", 0, false},
               {"disabled item", 22, false},
               {"submenu itself", 2, false}};
  HWND parent = Recorder::Create(HWND_DESKTOP, 2);
  WinSetWindowPos(parent, 0, 100, 200, 50, 50, SWP_MOVE);
  for (const Case& c : cases) {
    Recorder::Clear();
    tw::core::PopupMenuRequest seen;
    tw::core::SetPopupMenuAnswerer([&](const tw::core::PopupMenuRequest& r) {
      seen = r;
      return c.chosen;
    });
    ASSERT_TRUE(WinPopupMenu(parent, owner, menu, 10, 20, 0, 0xC6)) << c.what;
    twtest::Pump(pm.hab);
    // The position is relative to parent, which stands at 100, 200: 10 and 20 more give 110 and
    // 220.
    EXPECT_EQ(seen.ptlDesktop.x, 110);
    EXPECT_EQ(seen.ptlDesktop.y, 220);
    EXPECT_EQ(seen.fs, 0xC6u);
    // Both messages go to owner (id 1), not to parent (id 2). WM_MENUEND comes in all five cases,
    // before the command if there is one.
    std::vector<twtest::Rec> want{{1, WM_MENUEND, 7100, menu, true}};
    if (c.command)
      want.push_back({1, WM_COMMAND, c.chosen,
                      reinterpret_cast<uintptr_t>(MPFROM2SHORT(CMDSRC_MENU, TRUE)), false});
    EXPECT_MESSAGES(c.what, want);
  }
  EXPECT_FALSE(WinPopupMenu(parent, owner, parent, 0, 0, 0, 0));
  WinDestroyWindow(parent);
}

}  // namespace
