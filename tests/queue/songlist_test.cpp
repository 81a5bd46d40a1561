// The song list: links, the notices to the queue view, player resolution and
// the file-string helpers.
#include "queue/songlist.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "resources/ids.h"
#include "settings/settings.h"
#include "tests/support/recorder.h"

using twtest::Rec;
using twtest::Recorder;

namespace {

constexpr ULONG kViewId = 8100;

Rec Added(const LIST_DATA* pNew, const LIST_DATA* pAfter) {
  return {kViewId, QVM_ADDSONG, reinterpret_cast<uintptr_t>(pNew),
          reinterpret_cast<uintptr_t>(pAfter), true};
}
Rec Removed(const LIST_DATA* pGone) {
  return {kViewId, QVM_REMOVESONG, reinterpret_cast<uintptr_t>(pGone), 0, true};
}
Rec RemovedAll() {
  return {kViewId, QVM_REMOVEALL, 0, 0, true};
}

// The files of the list, front to back, checking the back links on the way.
std::vector<std::string> Files() {
  std::vector<std::string> v;
  const LIST_DATA* pPrev = nullptr;
  for (const LIST_DATA* p = rootSong; p; p = p->Next) {
    EXPECT_EQ(p->Previous, pPrev) << "back link of " << p->pszFile;
    v.push_back(p->pszFile);
    pPrev = p;
  }
  return v;
}

class SongList : public ::testing::Test {
 protected:
  void SetUp() override {
    hwndQueView = Recorder::Create(HWND_OBJECT, kViewId);
    Recorder::Only({QVM_ADDSONG, QVM_REMOVEALL, QVM_REMOVESONG});
  }
  void TearDown() override {
    hwndQueView = 0;
    SLDeleteAll();
  }
  twtest::Pm pm;
};

TEST_F(SongList, AppendAndInsertKeepOrderLinksAndTellTheView) {
  CHAR szSong[] = "\"C:\\m\\a.mp3";
  LIST_DATA* a = SLAppend(szSong);
  szSong[5] = 'x';  // the list keeps its own copy
  LIST_DATA* c = SLAppend("\"C:\\m\\c.mp3");
  LIST_DATA* b = SLInsert("\"C:\\m\\b.mp3", a);
  LIST_DATA* d = SLInsert("\"C:\\m\\d.mp3", c);  // after the last song
  EXPECT_EQ(Files(), (std::vector<std::string>{"\"C:\\m\\a.mp3", "\"C:\\m\\b.mp3", "\"C:\\m\\c.mp3",
                                               "\"C:\\m\\d.mp3"}));
  EXPECT_MESSAGES("append, append, insert, insert at end",
                  {Added(a, nullptr), Added(c, nullptr), Added(b, a), Added(d, c)});
  SLAppend("\"C:\\m\\e.mp3");  // after the song inserted at the end
  EXPECT_EQ(Files().back(), "\"C:\\m\\e.mp3");
  EXPECT_EQ(Files().size(), 5u);
}

TEST_F(SongList, InsertIntoEmptyListIgnoresTheGivenSong) {
  LIST_DATA bogus{};
  LIST_DATA* a = SLInsert("\"C:\\a.mp3", &bogus);
  ASSERT_EQ(rootSong, a);
  EXPECT_EQ(a->Next, nullptr);
  EXPECT_EQ(a->Previous, nullptr);
  EXPECT_MESSAGES("only node", {Added(a, nullptr)});
}

TEST_F(SongList, InsertWithoutASongToFollowPutsItFirst) {
  LIST_DATA* a = SLAppend("\"C:\\a.mp3");
  SLAppend("\"C:\\b.mp3");
  Recorder::Clear();
  LIST_DATA* c = SLInsert("\"C:\\c.mp3", nullptr);
  EXPECT_EQ(rootSong, c);
  EXPECT_EQ(c->Next, a);
  EXPECT_EQ(Files(), (std::vector<std::string>{"\"C:\\c.mp3", "\"C:\\a.mp3", "\"C:\\b.mp3"}));
  // Follows none and is rootSong: it stands first.
  EXPECT_MESSAGES("insert at the front", {Added(c, nullptr)});
}

// A node's memory goes to songs queued later; its identity never does.
TEST_F(SongList, IdentitiesAreNeverGivenAgain) {
  LIST_DATA* pKeep = SLAppend("keep");
  std::set<ULONG> ids = {pKeep->ulId};
  for (int i = 0; i < 500; i++) {
    LIST_DATA* p = (i % 2) ? SLAppend("song") : SLInsert("song", pKeep);
    ULONG ulId = p->ulId;
    EXPECT_TRUE(ids.insert(ulId).second) << "identity " << ulId << " given twice";
    EXPECT_EQ(SLFindSong(ulId), p);
    SLRemove(p);
    EXPECT_EQ(SLFindSong(ulId), nullptr);
  }
  EXPECT_EQ(SLFindSong(pKeep->ulId), pKeep);
  EXPECT_EQ(SLFindSong(0), nullptr);
  SLDeleteAll();
  EXPECT_EQ(SLFindSong(*ids.begin()), nullptr);
}

TEST_F(SongList, DeleteAllTellsTheViewAlsoWhenEmpty) {
  SLAppend("\"C:\\a.mp3");
  SLAppend("\"C:\\b.mp3");
  Recorder::Clear();
  SLDeleteAll();
  EXPECT_EQ(rootSong, nullptr);
  SLDeleteAll();
  EXPECT_MESSAGES("two clears", {RemovedAll(), RemovedAll()});
}

TEST_F(SongList, RemoveRelinksItsNeighboursAndTellsTheViewOnce) {
  struct {
    int iRemove;  // index into a, b, c
    std::vector<std::string> left;
  } cases[] = {
      {0, {"b", "c"}},  // the first: the root moves on
      {1, {"a", "c"}},
      {2, {"a", "b"}},  // the last
  };
  // The view hears of the removal once the song is out of the list, while
  // its text can still be read.
  bool fUnlinked = false;
  std::string strText;
  Recorder::Reply(QVM_REMOVESONG, [&](HWND, MPARAM mp1, MPARAM) -> MRESULT {
    auto* p = static_cast<LIST_DATA*>(mp1);
    fUnlinked = true;
    for (LIST_DATA* q = rootSong; q; q = q->Next) fUnlinked &= q != p;
    strText = p->pszFile;
    return 0;
  });
  for (const auto& c : cases) {
    SLDeleteAll();
    LIST_DATA* songs[] = {SLAppend("a"), SLAppend("b"), SLAppend("c")};
    LIST_DATA* pGone = songs[c.iRemove];
    fUnlinked = false;
    Recorder::Clear();
    SLRemove(pGone);
    EXPECT_EQ(Files(), c.left) << c.iRemove;
    EXPECT_TRUE(fUnlinked) << c.iRemove;
    EXPECT_EQ(strText, std::string(1, static_cast<char>('a' + c.iRemove)));
    EXPECT_MESSAGES("remove", {Removed(pGone)});
    // A song appended now follows the last one left.
    SLAppend("z");
    std::vector<std::string> want = c.left;
    want.push_back("z");
    EXPECT_EQ(Files(), want) << c.iRemove;
  }
  // The only song: the list is empty again.
  SLDeleteAll();
  LIST_DATA* pOnly = SLAppend("only");
  Recorder::Clear();
  SLRemove(pOnly);
  EXPECT_EQ(rootSong, nullptr);
  EXPECT_MESSAGES("remove the only song", {Removed(pOnly)});
  SLAppend("again");
  EXPECT_EQ(Files(), std::vector<std::string>{"again"});
}

TEST_F(SongList, ClosedViewHearsNothing) {
  hwndQueView = 0;
  SLAppend("\"C:\\a.mp3");
  SLInsert("\"C:\\b.mp3", rootSong);
  SLRemove(rootSong);
  SLDeleteAll();
  EXPECT_MESSAGES("view closed", {});
}

class PlayerResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    Add("mpg123", "*.MP3;*.MP2;");
    Add("nothing", nullptr);
    Add("empty", "");
    Add("play", "*.WAV;*.MP3;*.FLAC;");
    Add("hand", "*.ogg");  // edited by hand: lower case, no closing ';'
  }
  void TearDown() override {
    while (PlayersInfo) {
      PROG_DATA* p = PlayersInfo;
      PlayersInfo = p->next;
      free(p->pszPlayer);
      free(p->pszExtentions);
      delete p;
    }
  }
  void Add(PCSZ pszName, PCSZ pszExt) {
    auto* p = new PROG_DATA{};
    SetOptionString(&p->pszPlayer, pszName);
    SetOptionString(&p->pszExtentions, pszExt);
    PROG_DATA** pp = &PlayersInfo;
    while (*pp) pp = &(*pp)->next;
    *pp = p;
  }
  static std::string PlayerOf(PCSZ pszFile) {
    LIST_DATA song{};
    song.pszFile = const_cast<PSZ>(pszFile);
    RefreshSong(&song);
    return song.pszPlayer;
  }
};

TEST_F(PlayerResolution, ExtensionTable) {
  struct {
    PCSZ pszFile;
    PCSZ pszPlayer;
  } cases[] = {
      {"\"C:\\m\\SONG.MP3", "mpg123"},   // the first of two players wins
      {"\"C:\\m\\song.mp2", "mpg123"},   // upper-cased first
      {"\"C:\\m\\SONG.MP", szNoPlayer},  // only whole entries match, not a prefix
      {"\"C:\\m\\SONG.M", szNoPlayer},
      {"\"C:\\m\\x.ogg", "hand"},  // a hand-edited lower-case entry
      {"\"C:\\m\\x.OGG3", szNoPlayer},
      {"\"C:\\m\\x.", szNoPlayer},          // a bare dot is no extension anyone lists
      {"\"C:\\m\\a.b.Flac", "play"},        // the last dot counts
      {"\"C:\\m\\SONG.AAC", szNoPlayer},    // nobody lists it
      {"\"C:\\m\\SONG.MP3XY", szNoPlayer},  // longer than the five-character field
      {"\"C:\\m\\README", szNoPlayer},      // no dot at all
      {"\"C:\\m.d\\MP3", szNoPlayer},       // the dot belongs to a directory
      {"\"C:\\m.long.dir\\x", szNoPlayer},
  };
  for (const auto& c : cases) EXPECT_EQ(PlayerOf(c.pszFile), c.pszPlayer) << c.pszFile;
}

TEST_F(PlayerResolution, UnclaimedSongsShareOneTextAndNamesOutliveTheirPlayer) {
  SLAppend("\"C:\\a.aac");
  SLAppend("\"C:\\b.xyz");
  SLAppend("\"C:\\c.wav");
  RefreshList(rootSong);
  EXPECT_EQ(rootSong->pszPlayer, szNoPlayer);
  EXPECT_EQ(rootSong->Next->pszPlayer, szNoPlayer);
  LIST_DATA* pWav = rootSong->Next->Next;
  // The setup page renames the player: the song still reads its old name
  // (AddressSanitizer would catch a read of the freed text).
  SetOptionString(&PlayersInfo->next->next->next->pszPlayer, "renamed");
  EXPECT_STREQ(pWav->pszPlayer, "play");
  RefreshSong(pWav);
  EXPECT_STREQ(pWav->pszPlayer, "renamed");
  SLDeleteAll();
}

TEST(FileStrings, FNOnly) {
  struct {
    PCSZ pszPath;
    PCSZ pszName;
  } cases[] = {
      {"\"C:\\music\\old\\Song.mp3", "Song.mp3"},
      {"C:\\Song.mp3", "Song.mp3"},
      {"C:\\music\\", ""},       // ends in a backslash: the empty text at its end
      {"Song.mp3", "Song.mp3"},  // no backslash: the whole text
      {"", ""},
  };
  for (const auto& c : cases) {
    PCSZ p = FNOnly(c.pszPath);
    EXPECT_STREQ(p, c.pszName) << c.pszPath;
    EXPECT_EQ(p, c.pszPath + strlen(c.pszPath) - strlen(c.pszName)) << "a pointer into the path";
  }
}

TEST(FileStrings, IsSongList) {
  struct {
    PCSZ pszName;
    ULONG ulWant;
  } cases[] = {
      {"\"C:\\lists\\party.twl", 1},
      {"C:\\PARTY.TWL", 1},
      {"C:\\party.TwL", 1},
      {".twl", 1},
      {"C:\\party.twl ", 0},
      {"C:\\party.twlx", 0},
      {"C:\\party", 0},
      {"C:\\party.mp3", 0},
      {"twl", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(isSongList(c.pszName), c.ulWant) << c.pszName;
}

}  // namespace
