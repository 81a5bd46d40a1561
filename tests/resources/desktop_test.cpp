// The desktop integration as `cmake --install` puts it into a prefix: the
// menu entry starts the installed program with one file, claims the audio
// types and the song-list type, the song-list type is known by its glob, and
// the icon is there in every hicolor size at its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

using twtest::ReadFile;

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(s);
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* bin = getenv("TW_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    tmp_ = std::make_unique<twtest::TempDir>();
    prefix_ = tmp_->path();
    std::string cmd = "cmake --install '" + std::string(bin) + "' --prefix '" + prefix_.string() +
                      "' >'" + (prefix_ / "install.log").string() + "' 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << ReadFile(prefix_ / "install.log");
    std::istringstream entry(ReadFile(prefix_ / "share/applications/tunewell.desktop"));
    std::string line, group;
    while (std::getline(entry, line)) {
      if (!line.empty() && line[0] == '[') group = line;
      auto eq = line.find('=');
      if (group == "[Desktop Entry]" && eq != std::string::npos)
        keys_[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  static void TearDownTestSuite() { tmp_.reset(); }
  static inline std::unique_ptr<twtest::TempDir> tmp_;
  static fs::path prefix_;
  static std::map<std::string, std::string> keys_;
};
fs::path Installed::prefix_;
std::map<std::string, std::string> Installed::keys_;

TEST_F(Installed, EntryIsValid) {
  // The menus and "Open with" silently drop an entry they cannot read.
  if (system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "desktop-file-validate not installed";
  std::string log = (prefix_ / "validate.log").string();
  std::string cmd = "desktop-file-validate '" +
                    (prefix_ / "share/applications/tunewell.desktop").string() + "' >'" + log +
                    "' 2>&1";
  EXPECT_EQ(system(cmd.c_str()), 0) << ReadFile(log);
  EXPECT_EQ(ReadFile(log), "");  // hints and warnings count as faults too
}

TEST_F(Installed, EntryStartsTheProgramWithOneFile) {
  EXPECT_EQ(keys_["Type"], "Application");
  EXPECT_EQ(keys_["Name"], "Tunewell");
  EXPECT_EQ(keys_["Terminal"], "false");
  // One file: a file manager passes a single local path; %F, %u and %U would
  // hand several names or URLs to a program that takes one file.
  std::vector<std::string> exec = Split(keys_["Exec"], ' ');
  ASSERT_EQ(exec.size(), 2u) << keys_["Exec"];
  EXPECT_EQ(exec[0], "tunewell");
  EXPECT_EQ(exec[1], "%f");
  EXPECT_TRUE(fs::exists(prefix_ / "bin" / exec[0]));
}

TEST_F(Installed, EntryClaimsTheAudioTypesSongListsAndPlaylists) {
  const std::string& list = keys_["MimeType"];
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back(), ';');
  std::vector<std::string> types = Split(list, ';');
  for (const std::string& t : types) EXPECT_NE(t.find('/'), std::string::npos) << t;
  for (const char* want :
       {"audio/mpeg", "audio/x-wav", "audio/ogg", "audio/flac", "application/x-tunewell-songlist",
        "audio/x-mpegurl", "application/vnd.apple.mpegurl", "audio/x-scpls"})
    EXPECT_NE(std::find(types.begin(), types.end(), want), types.end()) << want;
}

TEST_F(Installed, SongListTypeIsKnownByItsGlob) {
  EXPECT_NE(ReadFile(prefix_ / "share/mime/packages/tunewell.xml")
                .find("<mime-type type=\"application/x-tunewell-songlist\">"),
            std::string::npos);
  // The shared MIME database built from it maps *.twl to the type.
  std::string globs = ReadFile(prefix_ / "share/mime/globs2");
  if (globs.empty()) GTEST_SKIP() << "update-mime-database not installed";
  EXPECT_NE(globs.find("application/x-tunewell-songlist:*.twl"), std::string::npos) << globs;
}

TEST_F(Installed, IconInEveryHicolorSize) {
  EXPECT_EQ(keys_["Icon"], "tunewell");
  for (int size : {16, 32, 48, 64, 128, 256}) {
    std::string dim = std::to_string(size) + "x" + std::to_string(size);
    std::string png = ReadFile(prefix_ / "share/icons/hicolor" / dim / "apps/tunewell.png");
    ASSERT_GE(png.size(), 24u) << dim;
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << dim;
    ASSERT_EQ(png.substr(12, 4), "IHDR") << dim;
    auto be32 = [&](size_t at) {
      return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 |
             (unsigned char)png[at + 2] << 8 | (unsigned char)png[at + 3];
    };
    EXPECT_EQ(be32(16), size) << dim;
    EXPECT_EQ(be32(20), size) << dim;
  }
}

// A packager's staged install (DESTDIR): the files and nothing else. The
// desktop's caches belong to the machine the package is installed on (the
// triggers of its MIME, menu and icon tools); written into the staging tree
// they would ship a cache that knows only Tunewell.
TEST(StagedInstall, InstallsTheFilesAndNoCaches) {
  const char* bin = getenv("TW_BINARY_DIR");
  ASSERT_NE(bin, nullptr);
  twtest::TempDir stage;
  std::string log = stage.File("install.log");
  std::string cmd = "DESTDIR='" + stage.path() + "/root' cmake --install '" + std::string(bin) +
                    "' --prefix /usr/local >'" + log + "' 2>&1";
  ASSERT_EQ(system(cmd.c_str()), 0) << ReadFile(log);
  fs::path root = fs::path(stage.path()) / "root/usr/local";
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(stage.path() + "/root"))
    if (!e.is_directory()) files.push_back(fs::relative(e.path(), root).string());
  std::sort(files.begin(), files.end());
  std::vector<std::string> want = {
      "bin/tunewell", "bin/tunewell-firstrun", "share/applications/tunewell.desktop",
      "share/doc/tunewell/changelog.gz", "share/doc/tunewell/copyright"};
  for (int size : {128, 16, 256, 32, 48, 64})
    want.push_back("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                   "/apps/tunewell.png");
  want.push_back("share/man/man1/tunewell-firstrun.1.gz");
  want.push_back("share/man/man1/tunewell.1.gz");
  want.push_back("share/mime/packages/tunewell.xml");
  EXPECT_EQ(files, want);
}

}  // namespace
