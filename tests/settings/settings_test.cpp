// The settings model: its defaults and the strings it owns.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Settings, DefaultsComeBackAfterAnyChange) {
  GenOptions = {3, 0, 0, 0, 1, 1, 0, 1, 0, nullptr, nullptr, nullptr};
  SetOptionString(&GenOptions.pszMixerExe, "C:\\mix\\mixer.exe");
  SetOptionString(&GenOptions.pszMixerTask, "Mixer");
  SetOptionString(&GenOptions.pszDefaultPath, "D:\\music\\");
  SetDefaultOptions();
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
  ASSERT_NE(g.pszDefaultPath, nullptr);
  EXPECT_STREQ(g.pszDefaultPath, "C:\\");
}

TEST(Settings, OptionStringsAreOwnCopies) {
  char szName[] = "C:\\music\\";
  PSZ psz = nullptr;
  SetOptionString(&psz, szName);
  szName[0] = 'D';
  EXPECT_STREQ(psz, "C:\\music\\");
  SetOptionString(&psz, "a much longer text than before");
  EXPECT_STREQ(psz, "a much longer text than before");
  SetOptionString(&psz, nullptr);
  EXPECT_EQ(psz, nullptr);
}

}  // namespace
