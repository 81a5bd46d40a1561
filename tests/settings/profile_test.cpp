// LoadINI and SaveINI on "Tunewell.INI" in a fresh configuration directory.
#include "settings/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os2.h"
#include "settings/settings.h"
#include "tests/support/options.h"
#include "tests/support/tempdir.h"

namespace {

// Checks how LoadINI and SaveINI carry the globals GenOptions, PlayersInfo and swpWinPos to and
// from a profile in a temporary directory. The tests fill the file through the Prf calls or a
// save, load it, and compare the globals or the stored bytes. SetPlayers and GetPlayers translate
// between the linked PROG_DATA list and Player values, so that lists can be written as literals.
// The open handle hINIFile is shared state: a test that replaces the file behind it closes it and
// sets it to NULLHANDLE first.
struct Player {
  std::string name, path, params;
  ULONG fStrMin = 1, fDOSProg = 0;
  const char* pszExt = "*.MP3;";  // null: no list at all
};

// Frees the current list before it reads the argument, so a result of GetPlayers must not be
// passed back in: its pszExt would point into freed nodes.
void SetPlayers(const std::vector<Player>& players) {
  FreePlayers();
  // pp points at the link to fill next, first the list head and then the last node's next, so
  // appending needs no special case for an empty list.
  PROG_DATA** pp = &PlayersInfo;
  for (const auto& pl : players) {
    // Zeroed memory ends the list at this node, gives SetOptionString null pointers to start from,
    // and terminates szParams, since strncpy leaves its last byte alone.
    auto* p = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
    SetOptionString(&p->pszPlayer, pl.name.c_str());
    SetOptionString(&p->pszPath, pl.path.c_str());
    strncpy(p->szParams, pl.params.c_str(), sizeof p->szParams - 1);
    p->fStrMin = pl.fStrMin;
    p->fDOSProg = pl.fDOSProg;
    SetOptionString(&p->pszExtentions, pl.pszExt);
    *pp = p;
    pp = &p->next;
  }
}

std::vector<Player> GetPlayers() {
  std::vector<Player> out;
  for (PROG_DATA* p = PlayersInfo; p; p = p->next) {
    // Absent keys must load as empty strings; the std::string members below cannot be built from
    // null.
    EXPECT_TRUE(p->pszPlayer && p->pszPath && p->pszExtentions);
    out.push_back({p->pszPlayer, p->pszPath, p->szParams, p->fStrMin, p->fDOSProg, nullptr});
    // Borrowed from the node, not copied: valid only until the list is freed or loaded again.
    out.back().pszExt = p->pszExtentions;
  }
  return out;
}

// Gives distinct players with fStrMin alternating 1, 0, 1; pszExt keeps its default, "*.MP3;". A
// count of 0 gives an empty list.
std::vector<Player> Numbered(int count) {
  std::vector<Player> v;
  for (int i = 1; i <= count; ++i)
    v.push_back({"player" + std::to_string(i) + ".exe", "C:\\bin" + std::to_string(i), "%f",
                 ULONG(i % 2), 0});
  return v;
}

std::vector<std::string> Names(PCSZ pszApp) {  // applications, or keys of one
  ULONG cb = 0;
  if (!PrfQueryProfileSize(hINIFile, pszApp, nullptr, &cb)) return {};
  std::string list(cb, '\0');
  PrfQueryProfileData(hINIFile, pszApp, nullptr, list.data(), &cb);
  std::vector<std::string> names;
  // The names come back zero-terminated one after another, with one more zero at the end. For
  // "Prog1" and "Prog2" that is 13 bytes: i goes 0, 6, 12 and stops on the final zero.
  for (size_t i = 0; i < list.size() && list[i]; i = list.find('\0', i) + 1)
    names.emplace_back(list.c_str() + i);
  return names;
}

// Sections(1, 0) is empty, which the case with all players removed relies on.
std::vector<std::string> Sections(int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back("Prog" + std::to_string(i));
  return v;
}

// The default text tells a missing key from one that holds an empty string.
std::string Text(PCSZ app, PCSZ key) {
  char sz[1024];
  PrfQueryProfileString(hINIFile, app, key, "<absent>", sz, sizeof sz);
  return sz;
}

// Returns the stored bytes unchanged, including the zero that ends a text, so an empty text is one
// zero byte and differs from an absent key.
std::string Data(PCSZ app, PCSZ key) {
  ULONG cb = 0;
  if (!PrfQueryProfileSize(hINIFile, app, key, &cb)) return "<absent>";
  std::string s(cb, '\0');
  PrfQueryProfileData(hINIFile, app, key, s.data(), &cb);
  return s;
}

// Builds the stored form of a number, least significant byte first, whatever the host's byte
// order: LE(1) is 01 00 00 00.
std::string LE(ULONG v) {
  return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// Writes a profile as an earlier run would have left it, with the calls.
void Seed(
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>&
        apps) {
  // Uses a handle of its own and closes it before the tests call LoadINI. An application without
  // keys writes nothing.
  HINI h = PrfOpenProfile(0, "Tunewell.INI");
  for (const auto& [app, keys] : apps)
    for (const auto& [key, value] : keys)
      PrfWriteProfileString(h, app.c_str(), key.c_str(), value.c_str());
  PrfCloseProfile(h);
}

class Profile : public ::testing::Test {
 protected:
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the profile is closed while its
    // directory still exists. The resets that follow keep one test's globals out of the next.
    PrfCloseProfile(hINIFile);
    hINIFile = NULLHANDLE;
    FreePlayers();
    SetDefaultOptions();
    swpWinPos = SWP{};
  }
  // Must stay declared before ini_, whose initializer uses it.
  twtest::TempDir dir_{true};
  // The user's profile, $XDG_CONFIG_HOME/tunewell/Tunewell.INI.
  const std::string ini_ = dir_.File("config/tunewell/Tunewell.INI");
};

TEST_F(Profile, NoFileGivesTheDefaultsAndTheFirstSaveWritesTheOptions) {
  LoadINI(NULLHANDLE);
  EXPECT_NE(hINIFile, NULLHANDLE);
  twtest::ExpectDefaults();
  EXPECT_EQ(PlayersInfo, nullptr);
  SWP zero{};
  EXPECT_EQ(memcmp(&swpWinPos, &zero, sizeof zero), 0);
  // Loading alone must not create the file; the first save does.
  EXPECT_FALSE(std::filesystem::exists(ini_));

  GenOptions.fMiniView = 1;
  SaveINI();
  EXPECT_TRUE(std::filesystem::exists(ini_));
  // Without players there is no "Prog" section. The keys below also lack "WinPos", which SaveINI
  // does not write.
  EXPECT_EQ(Names(nullptr), std::vector<std::string>{"Tunewell"});
  // In the order of the writes; the null mixer strings stay absent.
  EXPECT_EQ(Names("Tunewell"),
            (std::vector<std::string>{"DefaultPath", "NewAction", "AutoPlay", "ConfirmDel",
                                      "Minimized", "MiniView", "ScrollingText", "QueueLooping",
                                      "AutoClearQueue", "BMP_BackGround"}));
  EXPECT_EQ(Text("Tunewell", "DefaultPath"), "C:\\");
  EXPECT_EQ(Data("Tunewell", "NewAction"), LE(1));
  EXPECT_EQ(Data("Tunewell", "MiniView"), LE(1));
  EXPECT_EQ(Data("Tunewell", "QueueLooping"), LE(0));
}

TEST_F(Profile, SaveRewritesPlayerSectionsAndRemovesStaleOnes) {
  struct Case {
    const char* what;
    int sections;   // "Prog1".. in the file before
    bool fMainApp;  // whether the file has the main application yet
    int players;    // in memory at SaveINI
  } cases[] = {
      {"three sections, one player", 3, true, 1},
      {"twelve sections, twelve players", 12, true, 12},
      {"sections but no main application yet", 3, false, 1},
      {"all players removed", 4, true, 0},
      {"list grew", 2, true, 5},
      {"long list shrank", 120, true, 5},
      {"more than 99 players", 100, true, 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrfCloseProfile(hINIFile);
    hINIFile = NULLHANDLE;
    // Otherwise sections left by the previous case would be counted in this one.
    std::filesystem::remove(ini_);
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> seed;
    if (c.fMainApp) seed.push_back({"Tunewell", {{"DefaultPath", "D:\\"}}});
    for (int i = 1; i <= c.sections; ++i)
      seed.push_back(
          {"Prog" + std::to_string(i), {{"Program", "old" + std::to_string(i)}, {"Keep", "k"}}});
    Seed(seed);
    LoadINI(NULLHANDLE);
    // Also shows that section numbers of three digits load, as with the 120 sections of one case.
    ASSERT_EQ(GetPlayers().size(), size_t(c.sections));
    SetPlayers(Numbered(c.players));
    SaveINI();

    // The main application (written first by this save) and Prog1..P.
    std::vector<std::string> want = Sections(1, c.players);
    want.push_back("Tunewell");
    auto got = Names(nullptr);
    // Sorting both sides leaves the order of sections in the file unchecked; as text "Prog10"
    // comes before "Prog2" in both.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // A rewritten section keeps the keys this save does not write.
    if (c.players > 0 && c.sections > 0) {
      EXPECT_EQ(Text("Prog1", "Keep"), "k");
    }
    // The list in memory is still filled here, so the size check also shows that loading replaces
    // it and does not append.
    LoadINI(NULLHANDLE);
    auto back = GetPlayers();
    ASSERT_EQ(back.size(), size_t(c.players));
    if (c.players) {
      EXPECT_EQ(back.back().name, "player" + std::to_string(c.players) + ".exe");
    }
  }
}

// "Prog3" exists but has no "Program", which counts as missing, so "Prog4" is not reached although
// it is complete and stands earlier in the file.
TEST_F(Profile, ReadingStopsAtTheFirstMissingSection) {
  Seed({{"Prog1", {{"Program", "a"}}},
        {"Prog2", {{"Program", "b"}}},
        {"Prog4", {{"Program", "d"}}},
        {"Prog3", {{"Path", "no program name"}}}});
  LoadINI(NULLHANDLE);
  auto players = GetPlayers();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].name, "a");
  EXPECT_EQ(players[1].name, "b");
}

TEST_F(Profile, ValuesReadAsStoredAndAbsentKeysAsEmpty) {
  HINI h = PrfOpenProfile(0, "Tunewell.INI");
  PrfWriteProfileData(h, "Tunewell", "NewAction", const_cast<char*>(LE(3).data()), 4);
  PrfWriteProfileData(h, "Tunewell", "ConfirmDel", const_cast<char*>(LE(7).data()), 4);
  PrfWriteProfileString(h, "Tunewell", "ExtMixer", "");
  PrfWriteProfileString(h, "Prog1", "Program", "bare.exe");  // nothing else
  // Over 255 bytes, with a two-byte character across the cut.
  const std::string strParams = "-q --rate=44100 " + std::string(238, 't') + "ß%f";
  PrfWriteProfileString(h, "Prog2", "Program", "play");
  PrfWriteProfileString(h, "Prog2", "Params", strParams.c_str());
  PrfWriteProfileString(h, "Prog2", "Extentions", "");
  // "WinPos" spelled out byte by byte, least significant first.
  std::string pos = LE(0x8b) + LE(100) + LE(326) + LE(ULONG(-20)) + LE(ULONG(-5)) + LE(3) +
                    LE(0x80000001) + LE(0xaabbccdd) + LE(9);
  // Nine fields of four bytes make 36. The checks below follow the same order, in which cy
  // precedes cx and y precedes x; -20 is stored as ec ff ff ff and must come back negative.
  PrfWriteProfileData(h, "Tunewell", "WinPos", pos.data(), 36);
  PrfCloseProfile(h);

  LoadINI(NULLHANDLE);
  EXPECT_EQ(GenOptions.fNewAction, 3u);  // used unchanged
  EXPECT_EQ(GenOptions.fConfirmDel, 7u);
  // An empty stored text loads as null here, unlike the player strings below, which load as "".
  EXPECT_EQ(GenOptions.pszMixerExe, nullptr);
  EXPECT_EQ(swpWinPos.fl, 0x8bu);
  EXPECT_EQ(swpWinPos.cy, 100);
  EXPECT_EQ(swpWinPos.cx, 326);
  EXPECT_EQ(swpWinPos.y, -20);
  EXPECT_EQ(swpWinPos.x, -5);
  EXPECT_EQ(swpWinPos.hwndInsertBehind, 3u);
  EXPECT_EQ(swpWinPos.hwnd, 0x80000001u);
  EXPECT_EQ(swpWinPos.ulReserved1, 0xaabbccddu);
  EXPECT_EQ(swpWinPos.ulReserved2, 9u);
  auto players = GetPlayers();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].path, "");
  EXPECT_EQ(players[0].params, "");
  EXPECT_EQ(players[0].fStrMin, 0u);
  EXPECT_EQ(players[0].fDOSProg, 0u);
  EXPECT_STREQ(players[0].pszExt, "");
  // The 16 characters before the run and its 238 make 254 bytes, so "ß" would take bytes 255 and
  // 256. Only 255 fit, so the whole character goes.
  EXPECT_EQ(players[1].params, strParams.substr(0, 254));  // "ß" not split
  EXPECT_STREQ(players[1].pszExt, "");

  SaveINI();
  EXPECT_EQ(Data("Tunewell", "NewAction"), LE(3));
  // The key must be kept with an empty text; writing a null string would delete it.
  EXPECT_EQ(Data("Prog2", "Extentions"), std::string(1, '\0'));  // an empty text
}

TEST_F(Profile, EverySettingRoundTrips) {
  LoadINI(NULLHANDLE);
  GEN_OPTIONS flags = {2, 0, 0, 0, 1, 1, 0, 1, 0, nullptr, nullptr, nullptr};
  memcpy(&GenOptions, &flags, offsetof(GEN_OPTIONS, pszMixerExe));  // keeps the strings
  // Longer than the 199 characters of a fixed buffer: read back whole.
  std::string mixer = "C:\\Program Files\\\"Mixer\" ß\\" + std::string(480, 'm') + ".exe";
  SetOptionString(&GenOptions.pszMixerExe, mixer.c_str());
  SetOptionString(&GenOptions.pszMixerTask, "Tunewell--Mixer");
  SetOptionString(&GenOptions.pszDefaultPath, "C:\\home\\ann\\Music\\");
  // Values at the edges: parameters of exactly 255 bytes, a semicolon within a path, quotes, an
  // empty extension list, and a flag of 5 that must not become 1.
  std::vector<Player> players = {
      {"mpg123", "C:\\usr\\bin", "-q %f", 0, 1, "*.MP3;*.MP2;"},
      {"play", "D:", std::string(255, 'p'), 1, 0, ""},
      {"ogg123 ß", "C:\\opt\\a;b", "\"%F\"", 5, 1, "*.OGG;"},
  };
  SetPlayers(players);
  SaveINI();
  SWP pos = {1, 2, 3, -4, -5, 6, 7, 8, 9};
  PrfWriteProfileData(hINIFile, "Tunewell", "WinPos", &pos,
                      sizeof pos);  // as the control window does
  PrfCloseProfile(hINIFile);
  hINIFile = NULLHANDLE;
  // A shallow copy that takes over the three strings. Clearing the pointers in GenOptions keeps
  // LoadINI from freeing them and proves that the texts read back come from the file; they are
  // freed below.
  const GEN_OPTIONS saved = GenOptions;
  GenOptions.pszMixerExe = GenOptions.pszMixerTask = GenOptions.pszDefaultPath = nullptr;
  SetPlayers({});

  LoadINI(NULLHANDLE);
  // Compares only the flags that precede the strings, because the pointers differ after a reload.
  EXPECT_EQ(memcmp(&GenOptions, &saved, offsetof(GEN_OPTIONS, pszMixerExe)), 0);
  EXPECT_EQ(GenOptions.pszMixerExe, mixer);
  EXPECT_STREQ(GenOptions.pszMixerTask, "Tunewell--Mixer");
  EXPECT_STREQ(GenOptions.pszDefaultPath, "C:\\home\\ann\\Music\\");
  free(saved.pszMixerExe);
  free(saved.pszMixerTask);
  free(saved.pszDefaultPath);
  EXPECT_EQ(memcmp(&swpWinPos, &pos, sizeof pos), 0);
  auto back = GetPlayers();
  ASSERT_EQ(back.size(), players.size());
  for (size_t i = 0; i < players.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].name, players[i].name);
    EXPECT_EQ(back[i].path, players[i].path);
    EXPECT_EQ(back[i].params, players[i].params);
    EXPECT_EQ(back[i].fStrMin, players[i].fStrMin);
    EXPECT_EQ(back[i].fDOSProg, players[i].fDOSProg);
    EXPECT_STREQ(back[i].pszExt, players[i].pszExt);
  }
}

}  // namespace

namespace {

TEST_F(Profile, ProfileCutAtEveryByteLoadsWhatIsWhole) {
  LoadINI(NULLHANDLE);
  GenOptions.fNewAction = 2;
  GenOptions.fAutoPlay = 0;
  SetOptionString(&GenOptions.pszMixerExe, "C:\\bin\\mixer \"x\"");
  SetPlayers({{"mpg123", "C:\\usr\\bin", "-q %f", 0, 1, "*.MP3;"},
              {"play", "C:\\usr\\bin", "%f", 1, 0, "*.WAV;"}});
  SaveINI();
  // In the order of SWP's fields, 40 is y and 30 is x.
  SWP pos = {0, 0, 0, 40, 30, 0, 0, 0, 0};
  PrfWriteProfileData(hINIFile, "Tunewell", "WinPos", &pos, sizeof pos);
  PrfCloseProfile(hINIFile);
  hINIFile = NULLHANDLE;
  const std::string full = twtest::ReadFile(ini_);
  // Runs from an empty file at 0 to the complete one at full.size(), hence "<=".
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE(cut);
    twtest::WriteFile(ini_, full.substr(0, cut));
    LoadINI(NULLHANDLE);
    // Every value is the saved one or the default, never a cut one.
    EXPECT_TRUE(swpWinPos.x == 0 || (swpWinPos.x == 30 && swpWinPos.y == 40));
    EXPECT_TRUE(GenOptions.fNewAction == 1 || GenOptions.fNewAction == 2);
    EXPECT_TRUE(!GenOptions.pszMixerExe ||
                std::string(GenOptions.pszMixerExe) == "C:\\bin\\mixer \"x\"");
    auto players = GetPlayers();
    ASSERT_LE(players.size(), 2u);
    if (!players.empty()) {
      EXPECT_EQ(players[0].name, "mpg123");
      EXPECT_TRUE(players[0].path.empty() || players[0].path == "C:\\usr\\bin");
    }
    if (players.size() == 2) {
      EXPECT_EQ(players[1].name, "play");
    }
    // Without this check a loader that always gave the defaults would pass every cut.
    if (cut == full.size()) {
      EXPECT_EQ(players.size(), 2u);
      EXPECT_EQ(GenOptions.fAutoPlay, 0u);
    }
    // The next pass rewrites the file, and LoadINI must open that shorter one afresh.
    PrfCloseProfile(hINIFile);
    hINIFile = NULLHANDLE;
  }
}

}  // namespace
