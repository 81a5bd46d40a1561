// tunewell-firstrun, run as a real program in a scratch directory with a
// made-up search path and configuration directory; the starter profile is
// read back with LoadINI, as the program reads it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os2.h"
#include "platform/pmprf.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

using twtest::ReadFile;

std::string Drive(const fs::path& host) {
  std::string s = "C:" + host.string();
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

class FirstRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tmp_.path();
    run_ = root_ / "run";
    home_ = root_ / "home";
    config_ = root_ / "config";
    profile_ = config_ / "tunewell" / "Tunewell.INI";
    fs::create_directories(run_);
    fs::create_directories(home_ / "Music");
  }
  // A stand-in player: a script, executable unless told otherwise.
  void Tool(const fs::path& dir, const char* name, bool fExec = true) {
    fs::create_directories(dir);
    std::ofstream(dir / name) << "#!/bin/sh\nexit 0\n";
    fs::permissions(dir / name, fExec ? fs::perms::owner_all : fs::perms::owner_read);
  }
  // Runs the tool in run/ with the given search path; its exit status.
  int Run(const std::string& path) {
    const char* bin = getenv("TW_BINARY_DIR");
    EXPECT_NE(bin, nullptr);
    std::string cmd = "cd '" + run_.string() + "' && PATH='" + path + "' HOME='" + home_.string() +
                      "' XDG_CONFIG_HOME='" + config_.string() + "' '" +
                      std::string(bin ? bin : "") + "/tunewell-firstrun' >'" +
                      (root_ / "log").string() + "' 2>&1";
    int rc = system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // Loads the profile the way the program does at start, from run/.
  void Load() {
    fs::path back = fs::current_path();
    std::string oldConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    fs::current_path(run_);
    LoadINI(NULLHANDLE);
    PrfCloseProfile(hINIFile);
    hINIFile = NULLHANDLE;
    fs::current_path(back);
    setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  }
  std::string Log() { return ReadFile(root_ / "log"); }
  twtest::TempDir tmp_;
  fs::path root_, run_, home_, config_, profile_;
};

TEST_F(FirstRun, BindsThePlayersFoundOnTheSearchPath) {
  // A relative entry does not count; the first absolute directory with the
  // program wins.
  Tool(run_ / "rel", "mpg123");
  Tool(root_ / "bin1", "mpg123");
  Tool(root_ / "bin2", "mpg123");
  Tool(root_ / "bin2", "play");
  ASSERT_EQ(Run("rel:" + (root_ / "bin1").string() + ":" + (root_ / "bin2").string()), 0) << Log();
  Load();
  PROG_DATA* p = PlayersInfo;
  ASSERT_NE(p, nullptr) << Log();
  EXPECT_STREQ(p->pszPlayer, "mpg123");
  EXPECT_EQ(p->pszPath, Drive(root_ / "bin1"));
  EXPECT_STREQ(p->szParams, "-q %f");
  EXPECT_STREQ(p->pszExtentions, "*.MP3;*.MP2;");
  EXPECT_NE(p->fStrMin, 0u);  // a console player needs no minimized session
  p = p->next;
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->pszPlayer, "play");
  EXPECT_EQ(p->pszPath, Drive(root_ / "bin2"));
  EXPECT_STREQ(p->szParams, "-q %f");
  EXPECT_STREQ(p->pszExtentions, "*.WAV;*.OGG;*.FLAC;");
  EXPECT_EQ(p->next, nullptr);
  // The song dialog starts in ~/Music.
  EXPECT_EQ(GenOptions.pszDefaultPath, Drive(home_ / "Music") + "\\");
}

TEST_F(FirstRun, SkipsWhatIsMissingOrNotExecutable) {
  Tool(root_ / "bin", "mpg123", false);
  Tool(root_ / "bin", "play");
  ASSERT_EQ(Run((root_ / "bin").string()), 0) << Log();
  Load();
  ASSERT_NE(PlayersInfo, nullptr) << Log();
  EXPECT_STREQ(PlayersInfo->pszPlayer, "play");
  EXPECT_EQ(PlayersInfo->next, nullptr);
}

TEST_F(FirstRun, NoPlayersNoProfile) {
  // No profile at all, so that the next run tries again after the players
  // have been installed; the program still starts (status 0).
  ASSERT_EQ(Run((root_ / "empty").string()), 0) << Log();
  EXPECT_FALSE(fs::exists(profile_));
  EXPECT_FALSE(fs::exists(run_ / "Tunewell.INI"));
  EXPECT_NE(Log().find("no player"), std::string::npos) << Log();
}

TEST_F(FirstRun, WritesWhereTheProgramLooks) {
  Tool(root_ / "bin", "mpg123");
  // Without a profile in the current directory: the user's profile, in a
  // configuration directory of the user's own.
  ASSERT_EQ(Run((root_ / "bin").string()), 0) << Log();
  EXPECT_TRUE(fs::exists(profile_)) << Log();
  EXPECT_FALSE(fs::exists(run_ / "Tunewell.INI"));
  EXPECT_EQ(fs::status(profile_.parent_path()).permissions(), fs::perms::owner_all);
  // An empty Tunewell.INI in the current directory asks for portable use
  // (as `make run` does): it is filled, the user's profile is left alone.
  fs::remove(profile_);
  std::ofstream(run_ / "Tunewell.INI").close();
  ASSERT_EQ(Run((root_ / "bin").string()), 0) << Log();
  EXPECT_FALSE(fs::exists(profile_));
  Load();
  ASSERT_NE(PlayersInfo, nullptr) << Log();
  EXPECT_STREQ(PlayersInfo->pszPlayer, "mpg123");
}

TEST_F(FirstRun, ProfileWithAChoiceIsLeftAlone) {
  Tool(root_ / "bin", "mpg123");
  struct Case {
    const char* what;
    std::string text;
    bool fStarter;  // gets the starter players
  } cases[] = {
      {"empty file", "", true},
      {"comments only", "; mine\n", true},
      // What closing writes after a first start without players.
      {"window position only", "[Tunewell]\nWinPos = hex:00000000\n", true},
      // What a start without players writes: the options at their defaults.
      {"a start without players",
       "[Tunewell]\nDefaultPath = C:\\\nNewAction = hex:01000000\nAutoPlay = hex:01000000\n"
       "MiniView = hex:00000000\nWinPos = hex:00000000\n",
       true},
      {"another folder", "[Tunewell]\nDefaultPath = C:\\music\\\n", false},
      {"a mixer", "[Tunewell]\nExtMixer = mix\n", false},
      {"an option", "[Tunewell]\nAutoPlay = hex:00000000\n", false},
      {"a player only", "[Prog1]\nProgram = mine\n", false},
      {"another application", "[Other]\nx = 1\n", false},
  };
  for (const Case& c : cases) {
    for (bool fHere : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (fHere ? ", in the current directory" : ""));
      fs::path at = fHere ? run_ / "Tunewell.INI" : profile_;
      fs::remove(run_ / "Tunewell.INI");
      fs::create_directories(at.parent_path());
      std::ofstream(at) << c.text;
      ASSERT_EQ(Run((root_ / "bin").string()), 0) << Log();
      if (!c.fStarter) {
        EXPECT_EQ(ReadFile(at), c.text);
        EXPECT_NE(Log().find("left as it is"), std::string::npos) << Log();
        continue;
      }
      Load();
      ASSERT_NE(PlayersInfo, nullptr) << Log();
      EXPECT_STREQ(PlayersInfo->pszPlayer, "mpg123");
      if (c.text.find("WinPos") != std::string::npos) {
        EXPECT_NE(ReadFile(at).find("WinPos = hex:00000000"), std::string::npos);
      }
    }
  }
}

}  // namespace
