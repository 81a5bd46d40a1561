// The settings model: its defaults and the strings it owns.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/options.h"

namespace {

// Checks that SetDefaultOptions undoes changed flags and strings, and that SetOptionString stores
// a copy, replaces an earlier text and resets the pointer when given null.
TEST(Settings, DefaultsComeBackAfterAnyChange) {
  GenOptions = {3, 0, 0, 0, 1, 1, 0, 1, 0, nullptr, nullptr, nullptr};
  SetOptionString(&GenOptions.pszMixerExe, "C:\\mix\\mixer.exe");
  SetOptionString(&GenOptions.pszMixerTask, "Mixer");
  SetOptionString(&GenOptions.pszDefaultPath, "D:\\music\\");
  SetDefaultOptions();
  twtest::ExpectDefaults();
}

TEST(Settings, OptionStringsAreOwnCopies) {
  char szName[] = "C:\\music\\";
  PSZ psz = nullptr;
  SetOptionString(&psz, szName);
  // Changing the source shows that psz holds its own copy; a shared pointer would now read
  // "D:\music\".
  szName[0] = 'D';
  EXPECT_STREQ(psz, "C:\\music\\");
  SetOptionString(&psz, "a much longer text than before");
  EXPECT_STREQ(psz, "a much longer text than before");
  SetOptionString(&psz, nullptr);
  EXPECT_EQ(psz, nullptr);
}

}  // namespace
