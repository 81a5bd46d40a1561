/*
 * Compares the global GenOptions field by field with the expected defaults, tracing each failure
 * to the named case.
 */
#include "tests/support/options.h"

#include <gtest/gtest.h>

#include "settings/settings.h"

namespace twtest {

void ExpectDefaults(const std::string& what) {
  SCOPED_TRACE(what);
  const GEN_OPTIONS& g = GenOptions;
  EXPECT_EQ(g.fNewAction, 1u);
  EXPECT_EQ(g.fAutoPlay, 1u);
  EXPECT_EQ(g.fConfirmDel, 1u);
  EXPECT_EQ(g.fBMP_BG, 1u);
  EXPECT_EQ(g.fMiniView, 0u);
  EXPECT_EQ(g.fMinimized, 0u);
  EXPECT_EQ(g.fScrollingText, 1u);
  EXPECT_EQ(g.fQueueLooping, 0u);
  EXPECT_EQ(g.fAutoClearQue, 1u);
  EXPECT_EQ(g.pszMixerExe, nullptr);
  EXPECT_EQ(g.pszMixerTask, nullptr);
  // ASSERT returns from this helper on a null path, so the text comparison below needs a real
  // string.
  ASSERT_NE(g.pszDefaultPath, nullptr);
  EXPECT_STREQ(g.pszDefaultPath, "C:\\");
}

}  // namespace twtest
