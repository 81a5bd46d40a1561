// The trace names the program's private messages by their receiver, and
// TW_TRACE picks its channels.
#include <gtest/gtest.h>

#include "platform/core/wincore.h"
#include "platform/trace.h"
#include "resources/ids.h"

namespace {

// IZM_SETSONG and TWM_SESSIONEND are both WM_USER+2, so only the receiver's id tells them apart.
// With receiver 0 a private number can still get its name, as QVM_REMOVESONG does, and a system
// message such as WM_CLOSE is shown without a number.
TEST(MessageNames, PrivateNumbersAreNamedForTheirReceiver) {
  struct {
    ULONG msg;
    ULONG idReceiver;
    const char* name;
  } cases[] = {
      {IZM_SETSONG, ID_INFOZONE, "WM_USER+2 IZM_SETSONG"},
      {TWM_SESSIONEND, DLG_TUNEWELL, "WM_USER+2 TWM_SESSIONEND"},  // the same number elsewhere
      {TWM_HANDLECMD, DLG_TUNEWELL, "WM_USER+1 TWM_HANDLECMD"},
      {IZM_STOPPED, ID_INFOZONE, "WM_USER+5 IZM_STOPPED"},
      {QVM_REMOVESONG, 0, "WM_USER+11 QVM_REMOVESONG"},
      {WM_USER + 99, 0, "WM_USER+99"},  // nobody's: the number alone
      {WM_CLOSE, ID_INFOZONE, "WM_CLOSE"},
  };
  for (const auto& c : cases) EXPECT_EQ(tw::core::MessageName(c.msg, c.idReceiver), c.name);
}

// A null setting, an empty one and "0" turn everything off; "1" and "all" set every bit. In a
// comma list, empty and unknown items add nothing, so "msg,,bogus,prf" gives just the two known
// channels.
TEST(MessageNames, TraceChannels) {
  struct {
    const char* setting;
    ULONG fl;
  } cases[] = {
      {nullptr, 0},
      {"", 0},
      {"0", 0},
      {"1", ~ULONG{0}},
      {"all", ~ULONG{0}},
      {"msg", tw::TRACE_MSG},
      {"session,prf", tw::TRACE_SESSION | tw::TRACE_PRF},
      {"msg,,bogus,prf", tw::TRACE_MSG | tw::TRACE_PRF},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tw::TraceChannels(c.setting), c.fl) << (c.setting ? c.setting : "(unset)");
}

}  // namespace
