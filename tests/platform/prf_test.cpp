// The profile calls on real files: exact values, names kept as given, the
// query and removal rules, and what reaches the disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/os2.h"
#include "platform/prf/store.h"
#include "tests/support/tempdir.h"

using twtest::ReadFile;
using twtest::TempDir;
using twtest::WriteFile;

namespace {

std::string DrivePath(const std::string& host) {
  std::string s = "C:" + host;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

HINI Open(const std::string& host) {
  return PrfOpenProfile(0, DrivePath(host).c_str());
}

// What PrfQueryProfileData gives whole (asked through PrfQueryProfileSize).
bool Query(HINI h, PCSZ app, PCSZ key, std::string* out) {
  ULONG cb = 0;
  if (!PrfQueryProfileSize(h, app, key, &cb)) return false;
  out->assign(cb, '\x7f');
  ULONG got = cb;
  if (!PrfQueryProfileData(h, app, key, out->data(), &got) || got != cb) return false;
  return true;
}

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < list.size() && list[i] != '\0') {
    size_t end = list.find('\0', i);
    names.push_back(list.substr(i, end - i));
    i = end + 1;
  }
  return names;
}

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

std::string AllTextBytes() {  // every byte but zero, valid UTF-8 or not
  std::string s;
  for (int i = 1; i < 256; ++i) s += static_cast<char>(i);
  return s + " trailing blank ";
}

TEST(Prf, ValuesAndNamesSurviveTheFileExactly) {
  TempDir dir;
  const std::string bin = AllBytes(), text = AllTextBytes();
  // Names a hand-written INI would get wrong: case, blanks, separators,
  // comment characters, quotes, control characters, non-ASCII, bad UTF-8.
  const std::vector<std::string> names = {
      "Prog1", "prog1", " lead",   "trail ",      "a=b",     "[x]",         "Straße", "\"q\"",
      ";semi", "#hash", "tab\tin", "line\nbreak", "bad\xff", "back\\slash", "hex:00", "C:\\"};
  HINI h = Open(dir.File("t.INI"));
  ASSERT_NE(h, NULLHANDLE);
  ASSERT_TRUE(PrfWriteProfileData(h, "Bin", "all", const_cast<char*>(bin.data()), 256));
  ASSERT_TRUE(PrfWriteProfileData(h, "Bin", "empty", const_cast<char*>(""), 0));
  ASSERT_TRUE(PrfWriteProfileString(h, "Text", "all", text.c_str()));
  ASSERT_TRUE(PrfWriteProfileString(h, "Text", "empty", ""));
  ASSERT_TRUE(PrfWriteProfileString(h, "Text", "quote", "\"starts with a quote"));
  ASSERT_TRUE(PrfWriteProfileString(h, "Text", "hexlike", "hex:0102"));
  for (const auto& n : names)
    ASSERT_TRUE(PrfWriteProfileString(h, n.c_str(), n.c_str(), n.c_str())) << n;
  ASSERT_TRUE(PrfCloseProfile(h));

  // Only printable text and line ends on disk.
  std::string file = ReadFile(dir.File("t.INI"));
  for (char c : file) ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);

  h = Open(dir.File("t.INI"));
  std::string got;
  ASSERT_TRUE(Query(h, "Bin", "all", &got));
  EXPECT_EQ(got, bin);
  ASSERT_TRUE(Query(h, "Bin", "empty", &got));
  EXPECT_EQ(got, "");
  ASSERT_TRUE(Query(h, "Text", "all", &got));
  EXPECT_EQ(got, text + '\0');
  std::vector<char> buf(1024);
  EXPECT_EQ(PrfQueryProfileString(h, "Text", "all", "", buf.data(), 1024), text.size() + 1);
  EXPECT_EQ(std::string(buf.data()), text);
  for (const char* key : {"empty", "quote", "hexlike"}) {
    PrfQueryProfileString(h, "Text", key, "default", buf.data(), 1024);
    EXPECT_STREQ(buf.data(), std::string(key) == "empty"   ? ""
                             : std::string(key) == "quote" ? "\"starts with a quote"
                                                           : "hex:0102");
  }
  for (const auto& n : names) {
    PrfQueryProfileString(h, n.c_str(), n.c_str(), "absent", buf.data(), 1024);
    EXPECT_EQ(std::string(buf.data()), n);
  }
  // Applications in the order they were first written, case kept.
  ASSERT_TRUE(Query(h, nullptr, nullptr, &got));
  std::vector<std::string> expected = {"Bin", "Text"};
  expected.insert(expected.end(), names.begin(), names.end());
  EXPECT_EQ(SplitList(got), expected);
  PrfCloseProfile(h);
}

TEST(Prf, QueriesFollowThePlatformRules) {
  TempDir dir;
  HINI h = Open(dir.File("q.INI"));
  ULONG cb = 0;
  // An empty profile: the list of applications is its final zero byte alone.
  ASSERT_TRUE(PrfQueryProfileSize(h, nullptr, nullptr, &cb));
  EXPECT_EQ(cb, 1u);

  const unsigned char four[] = {1, 2, 3, 4};
  PrfWriteProfileData(h, "Tunewell", "NewAction", const_cast<unsigned char*>(four), 4);
  PrfWriteProfileString(h, "Tunewell", "DefaultPath", "C:\\Music\\");
  PrfWriteProfileString(h, "Prog1", "Program", "mpg123");

  ASSERT_TRUE(PrfQueryProfileSize(h, nullptr, nullptr, &cb));
  EXPECT_EQ(cb, sizeof("Tunewell") + sizeof("Prog1") + 1);
  ASSERT_TRUE(PrfQueryProfileSize(h, "Tunewell", "DefaultPath", &cb));
  EXPECT_EQ(cb, sizeof("C:\\Music\\"));  // a text counts its zero byte
  std::string got;
  ASSERT_TRUE(Query(h, "Tunewell", nullptr, &got));
  EXPECT_EQ(got, std::string("NewAction\0DefaultPath\0\0", 23));

  // Absent: FALSE, buffer and size untouched.
  unsigned char buf[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  cb = 4;
  for (auto [app, key] : std::vector<std::pair<PCSZ, PCSZ>>{{"Tunewell", "Nope"},
                                                            {"Nope", "NewAction"},
                                                            {"tunewell", "NewAction"},
                                                            {"Tunewell", "newaction"}}) {
    EXPECT_FALSE(PrfQueryProfileData(h, app, key, buf, &cb)) << app << "/" << key;
    EXPECT_EQ(cb, 4u);
    EXPECT_FALSE(PrfQueryProfileSize(h, app, key, &cb));
  }
  EXPECT_EQ(buf[0], 9);
  // Too small a buffer: the first bytes, and FALSE.
  cb = 2;
  EXPECT_FALSE(PrfQueryProfileData(h, "Tunewell", "NewAction", buf, &cb));
  EXPECT_EQ(cb, 2u);
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(buf[1], 2);
  EXPECT_EQ(buf[2], 9);
  cb = 8;
  EXPECT_TRUE(PrfQueryProfileData(h, "Tunewell", "NewAction", buf, &cb));
  EXPECT_EQ(cb, 4u);

  // Strings: the default when absent, cut and zero-terminated.
  char sz[6];
  EXPECT_EQ(PrfQueryProfileString(h, "Tunewell", "Nope", "dflt", sz, sizeof sz), 5u);
  EXPECT_STREQ(sz, "dflt");
  EXPECT_EQ(PrfQueryProfileString(h, "Tunewell", "Nope", nullptr, sz, sizeof sz), 1u);
  EXPECT_STREQ(sz, "");
  EXPECT_EQ(PrfQueryProfileString(h, "Tunewell", "DefaultPath", "", sz, sizeof sz), 6u);
  EXPECT_STREQ(sz, "C:\\Mu");
  EXPECT_EQ(PrfQueryProfileString(h, "Tunewell", "DefaultPath", "", sz, 0), 0u);
  PrfCloseProfile(h);
}

TEST(Prf, RemovalAndRefusedCalls) {
  TempDir dir;
  HINI h = Open(dir.File("r.INI"));
  PrfWriteProfileString(h, "A", "k1", "v");
  PrfWriteProfileString(h, "A", "k2", "v");
  PrfWriteProfileString(h, "B", "k", "v");
  PrfWriteProfileString(h, "C", "k", "v");
  std::string got;

  EXPECT_TRUE(PrfWriteProfileString(h, "A", "k1", nullptr));  // null text: key gone
  EXPECT_FALSE(Query(h, "A", "k1", &got));
  EXPECT_TRUE(PrfWriteProfileData(h, "A", "k2", nullptr, 0));  // null data: key gone
  EXPECT_FALSE(PrfQueryProfileSize(h, "A", nullptr, nullptr));
  EXPECT_TRUE(PrfWriteProfileData(h, "B", nullptr, nullptr, 0));  // no key, no data: app gone
  EXPECT_TRUE(PrfWriteProfileString(h, "Nope", "k", nullptr));    // nothing to remove
  ASSERT_TRUE(Query(h, nullptr, nullptr, &got));
  EXPECT_EQ(SplitList(got), std::vector<std::string>{"C"});  // A lost its last key
  EXPECT_TRUE(PrfWriteProfileString(h, "C", nullptr, nullptr));
  ASSERT_TRUE(Query(h, nullptr, nullptr, &got));
  EXPECT_EQ(got, std::string(1, '\0'));

  // Refused: empty names, data without a key, a stale handle.
  char c = 'x';
  EXPECT_FALSE(PrfWriteProfileString(h, "", "k", "v"));
  EXPECT_FALSE(PrfWriteProfileString(h, nullptr, "k", "v"));
  EXPECT_FALSE(PrfWriteProfileString(h, "A", "", "v"));
  EXPECT_FALSE(PrfWriteProfileData(h, "A", nullptr, &c, 1));
  ASSERT_TRUE(PrfCloseProfile(h));
  ULONG cb = 1;
  char sz[4] = "abc";
  EXPECT_FALSE(PrfCloseProfile(h));
  EXPECT_FALSE(PrfWriteProfileString(h, "A", "k", "v"));
  EXPECT_FALSE(PrfQueryProfileData(h, "A", "k", &c, &cb));
  EXPECT_FALSE(PrfQueryProfileSize(h, nullptr, nullptr, &cb));
  EXPECT_EQ(PrfQueryProfileString(h, "A", "k", "d", sz, sizeof sz), 2u);  // the default
  EXPECT_FALSE(PrfCloseProfile(NULLHANDLE));
  EXPECT_FALSE(PrfCloseProfile(0xDEADBEEF));
}

TEST(Prf, OpeningFilesAndPaths) {
  TempDir dir(true);
  // A missing file opens and is created by the first write only. (A path,
  // not a bare name: that would be the user's profile.)
  HINI h = PrfOpenProfile(0, ".\\Tunewell.INI");
  ASSERT_NE(h, NULLHANDLE);
  EXPECT_FALSE(std::filesystem::exists("Tunewell.INI"));
  // The same file by drive path gives a second handle onto the same profile.
  std::string abs = std::filesystem::current_path().string() + "/Tunewell.INI";
  HINI h2 = Open(abs);
  ASSERT_NE(h2, NULLHANDLE);
  EXPECT_NE(h2, h);
  EXPECT_TRUE(PrfWriteProfileString(h, "App", "Key", "one"));
  EXPECT_TRUE(std::filesystem::exists("Tunewell.INI"));
  char sz[8];
  PrfQueryProfileString(h2, "App", "Key", "", sz, sizeof sz);
  EXPECT_STREQ(sz, "one");
  PrfCloseProfile(h);
  PrfQueryProfileString(h2, "App", "Key", "", sz, sizeof sz);  // still open through h2
  EXPECT_STREQ(sz, "one");
  PrfCloseProfile(h2);

  std::filesystem::create_directory("sub");
  WriteFile("sub/x.INI", "[S]\nk = v\n");
  h = PrfOpenProfile(0, "sub\\x.INI");  // relative, platform separators
  PrfQueryProfileString(h, "S", "k", "", sz, sizeof sz);
  EXPECT_STREQ(sz, "v");
  PrfCloseProfile(h);

  h = PrfOpenProfile(0, "C:sub\\x.INI");  // relative to the current directory of C:
  PrfQueryProfileString(h, "S", "k", "", sz, sizeof sz);
  EXPECT_STREQ(sz, "v");
  PrfCloseProfile(h);

  for (PCSZ bad : {"sub", "D:\\x.INI", "", "C:\\"})
    EXPECT_EQ(PrfOpenProfile(0, bad), NULLHANDLE) << bad;
  EXPECT_EQ(PrfOpenProfile(0, nullptr), NULLHANDLE);
}

TEST(Prf, ABareNameIsTheUsersProfile) {
  TempDir dir(true);
  TempDir home;
  twtest::ScopedEnv homeEnv("HOME", home.path());
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    const char* xdg;    // XDG_CONFIG_HOME, null: unset
    bool fHere;         // a Tunewell.INI in the current directory
    std::string where;  // the file the write lands in
  } cases[] = {
      {"configuration directory", "cfg", false, dir.File("cfg/tunewell/Tunewell.INI")},
      {"trailing slash", "cfg/", false, dir.File("cfg/tunewell/Tunewell.INI")},
      {"default", nullptr, false, home.File(".config/tunewell/Tunewell.INI")},
      {"empty", "", false, home.File(".config/tunewell/Tunewell.INI")},
      {"relative is ignored", "rel", false, home.File(".config/tunewell/Tunewell.INI")},
      {"portable use", "cfg", true, dir.File("Tunewell.INI")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(dir.File("cfg"), ec);
    fs::remove_all(home.File(".config"), ec);
    fs::remove(dir.File("Tunewell.INI"), ec);
    std::string xdg = c.xdg ? c.xdg : "";
    if (c.xdg && xdg.rfind("cfg", 0) == 0) xdg = dir.path() + "/" + xdg;
    twtest::ScopedEnv env("XDG_CONFIG_HOME", xdg);
    if (!c.xdg) unsetenv("XDG_CONFIG_HOME");
    if (c.fHere) WriteFile("Tunewell.INI", "[App]\nKey = here\n");

    HINI h = PrfOpenProfile(0, "Tunewell.INI");
    ASSERT_NE(h, NULLHANDLE);
    char sz[8] = "";
    PrfQueryProfileString(h, "App", "Key", "", sz, sizeof sz);
    EXPECT_STREQ(sz, c.fHere ? "here" : "");
    ASSERT_TRUE(PrfWriteProfileString(h, "App", "Key", "new"));
    PrfCloseProfile(h);
    EXPECT_NE(ReadFile(c.where).find("Key = new"), std::string::npos);
    // Only the profile itself is there: nothing in the current directory,
    // nothing in the other place.
    EXPECT_EQ(fs::exists(dir.File("Tunewell.INI")), c.fHere);
    EXPECT_FALSE(fs::exists(dir.File("rel")));
    if (!c.fHere) {
      // The directory is the user's own, made when it was missing.
      EXPECT_EQ(fs::status(fs::path(c.where).parent_path()).permissions(), fs::perms::owner_all);
      // A second open from another directory finds the same profile.
      TempDir elsewhere;
      fs::current_path(elsewhere.path());
      h = PrfOpenProfile(0, "Tunewell.INI");
      PrfQueryProfileString(h, "App", "Key", "", sz, sizeof sz);
      EXPECT_STREQ(sz, "new");
      PrfCloseProfile(h);
      fs::current_path(dir.path());
    }
  }
  // A configuration directory that exists keeps its mode.
  fs::create_directories(dir.File("cfg/tunewell"));
  fs::permissions(dir.File("cfg/tunewell"), fs::perms(0755));
  twtest::ScopedEnv env("XDG_CONFIG_HOME", dir.File("cfg"));
  HINI h = PrfOpenProfile(0, "Tunewell.INI");
  EXPECT_TRUE(PrfWriteProfileString(h, "App", "Key", "v"));
  PrfCloseProfile(h);
  EXPECT_EQ(fs::status(dir.File("cfg/tunewell")).permissions(), fs::perms(0755));
}

TEST(Prf, ReplacingTheFileKeepsItsModeAndLink) {
  TempDir dir;
  std::string real = dir.File("real.INI"), link = dir.File("link.INI");
  WriteFile(real, "[A]\nk = old\n");
  chmod(real.c_str(), 0640);
  std::filesystem::create_symlink(real, link);
  HINI h = Open(link);
  ASSERT_TRUE(PrfWriteProfileString(h, "A", "k", "new"));
  PrfCloseProfile(h);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  struct stat st;
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(ReadFile(real).find("k = new\n"), std::string::npos);

  // A dangling link: the write creates its target (a relative one counts
  // from the link's directory) and the link stays.
  std::filesystem::create_directory(dir.File("elsewhere"));
  std::string dangling = dir.File("dangling.INI");
  std::filesystem::create_symlink("elsewhere/made.INI", dangling);
  HINI hd = Open(dangling);
  ASSERT_TRUE(PrfWriteProfileString(hd, "A", "k", "made"));
  PrfCloseProfile(hd);
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_NE(ReadFile(dir.File("elsewhere/made.INI")).find("k = made\n"), std::string::npos);

  // A write that changes nothing leaves the file alone (same inode).
  ino_t ino = st.st_ino;
  h = Open(real);
  EXPECT_TRUE(PrfWriteProfileString(h, "A", "k", "new"));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, ino);
  PrfCloseProfile(h);
}

TEST(Prf, FailedWriteChangesNothing) {
  TempDir dir;
  std::string path = dir.File("f.INI");
  HINI h = Open(path);
  ASSERT_TRUE(PrfWriteProfileString(h, "A", "k", "old"));
  const std::string before = ReadFile(path);
  char sz[8];

  // The disk fills up halfway through the temporary file.
  tw::prf::SetWriteFaultForTest(static_cast<long>(before.size() / 2));
  EXPECT_FALSE(PrfWriteProfileString(h, "A", "k", "new"));
  EXPECT_FALSE(PrfWriteProfileString(h, "B", "k", "new"));
  tw::prf::SetWriteFaultForTest(-1);
  EXPECT_EQ(ReadFile(path), before);
  PrfQueryProfileString(h, "A", "k", "", sz, sizeof sz);
  EXPECT_STREQ(sz, "old");
  EXPECT_FALSE(PrfQueryProfileSize(h, "B", nullptr, nullptr));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
            1);  // no temporary left

  // A read-only profile is not replaced behind its owner's back (root may
  // write anything, so only an ordinary user sees the refusal).
  chmod(path.c_str(), 0444);
  if (geteuid() != 0) {
    EXPECT_FALSE(PrfWriteProfileString(h, "A", "k", "new"));
    EXPECT_EQ(ReadFile(path), before);
  }
  PrfCloseProfile(h);
}

// A file with lines the store cannot read (saved by an editor as UTF-16, a
// hand edit gone wrong) loses them at the first write; the file as it was
// is kept beside it first, once. A sound file gets no copy.
TEST(Prf, ADamagedFileIsKeptBesideItBeforeItIsReplaced) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string text;
    bool fDamaged;
  } cases[] = {
      {"sound", "; note\n\n[A]\nk = 1\n", false},
      {"bad lines", "[A]\nk = 1\n\xFF\xFE?\n[B\nx = 2\n", true},
      {"UTF-16", std::string("\xFF\xFE[\0A\0]\0\n\0k\0 \0=\0 \0\x31\0\n\0", 20), true},
      {"last line cut", "[A]\nk = 1\nj = hex:0100", true},
  };
  for (const Case& c : cases) {
    std::string path = dir.File(std::string(c.what) + ".INI");
    WriteFile(path, c.text);
    HINI h = Open(path);
    ASSERT_NE(h, NULLHANDLE) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged")) << c.what << ": before any write";
    ASSERT_TRUE(PrfWriteProfileString(h, "A", "new", "1")) << c.what;
    EXPECT_EQ(std::filesystem::exists(path + ".damaged"), c.fDamaged) << c.what;
    if (c.fDamaged) {
      EXPECT_EQ(ReadFile(path + ".damaged"), c.text) << c.what;
      WriteFile(path + ".damaged", "looked at");
      ASSERT_TRUE(PrfWriteProfileString(h, "A", "new", "2")) << c.what;
      EXPECT_EQ(ReadFile(path + ".damaged"), "looked at") << c.what << ": kept once";
    }
    PrfCloseProfile(h);
  }
}

// Where the copy cannot be made (here a directory holds its name), the
// damaged file stays as it is and the write fails; it goes through once the
// copy can be made.
TEST(Prf, ADamagedFileStaysWhileItsCopyCannotBeMade) {
  TempDir dir;
  const std::string path = dir.File("T.INI"), text = "[A]\nk = 1\n\xFF\xFE?\n";
  WriteFile(path, text);
  std::filesystem::create_directory(path + ".damaged");
  WriteFile(path + ".damaged/x", "");
  HINI h = Open(path);
  ASSERT_NE(h, NULLHANDLE);
  EXPECT_FALSE(PrfWriteProfileString(h, "A", "new", "1"));
  EXPECT_EQ(ReadFile(path), text);
  std::filesystem::remove_all(path + ".damaged");
  EXPECT_TRUE(PrfWriteProfileString(h, "A", "new", "1"));
  EXPECT_EQ(ReadFile(path + ".damaged"), text);
  EXPECT_NE(ReadFile(path), text);
  PrfCloseProfile(h);
}

// Two threads with two handles onto one file: every write lands, in the
// shared profile and in the file.
TEST(Prf, HandlesOfOneFileFromTwoThreads) {
  TempDir dir;
  std::string path = dir.File("mt.INI");
  auto writer = [&](const char* app) {
    HINI h = Open(path);
    for (int i = 0; i < 40; ++i)
      PrfWriteProfileString(h, app, ("k" + std::to_string(i)).c_str(), app);
    PrfCloseProfile(h);
  };
  std::thread a(writer, "A"), b(writer, "B");
  a.join();
  b.join();
  HINI h = Open(path);
  std::string got;
  for (PCSZ app : {"A", "B"}) {
    ASSERT_TRUE(Query(h, app, nullptr, &got));
    EXPECT_EQ(SplitList(got).size(), 40u) << app;
  }
  PrfCloseProfile(h);
}

}  // namespace
