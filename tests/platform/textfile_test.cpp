// twfopen's text mode on real files: CR LF on both sides, Ctrl-Z as the end
// of the data, names in drive form; read through every stream buffer size,
// so that a CR LF split between two reads is still one line end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/atomicfile.h"
#include "platform/dos/paths.h"
#include "platform/os2.h"
#include "platform/pmcrt.h"
#include "tests/support/tempdir.h"

namespace {

class TextFile : public ::testing::Test {
 protected:
  std::string Drive(const std::string& name) { return tw::dos::HostToDrive(tmp.File(name)); }
  twtest::TempDir tmp;
};

// Every line fgets gives, each with what it ended in, and whether the stream
// then says it is at its end.
std::vector<std::string> Lines(FILE* f, bool* pfEof = nullptr) {
  std::vector<std::string> v;
  char buf[64];
  while (fgets(buf, sizeof buf, f)) v.emplace_back(buf);
  if (pfEof) *pfEof = feof(f) != 0;
  return v;
}

TEST_F(TextFile, ReadingTurnsCrLfIntoOneLineEndAndStopsAtCtrlZ) {
  struct Case {
    const char* what;
    std::string raw;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF lines", "C:\\a.mp3\r\nC:\\b.mp3\r\n", {"C:\\a.mp3\n", "C:\\b.mp3\n"}},
      {"last line without end", "a\r\nb", {"a\n", "b"}},
      {"LF alone is a line end too", "a\nb\n", {"a\n", "b\n"}},
      {"a CR on its own stays", "a\rb\r\r\n\r", {"a\rb\r\n", "\r"}},
      {"Ctrl-Z ends the data", std::string("a\r\nb\x1A\r\nc\r\n"), {"a\n", "b"}},
      {"Ctrl-Z right after CR", std::string("a\r\x1A\n"), {"a\r"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    twtest::WriteFile(tmp.File("t.twl"), c.raw);
    for (size_t cbBuf : {size_t(1), size_t(2), size_t(3), size_t(BUFSIZ)}) {
      FILE* f = twfopen(Drive("t.twl").c_str(), "r");
      ASSERT_NE(f, nullptr) << c.what;
      setvbuf(f, nullptr, _IOFBF, cbBuf);
      bool fEof = false;
      EXPECT_EQ(Lines(f, &fEof), c.lines) << c.what << ", buffer " << cbBuf;
      EXPECT_TRUE(fEof) << c.what;
      EXPECT_EQ(fclose(f), 0);
    }
  }
}

TEST_F(TextFile, WritingGivesCrLfAndBinaryModeKeepsBytes) {
  FILE* f = twfopen(Drive("w.twl").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fprintf(f, "%s\n", "C:\\m\\one.mp3");
  fputs("two\n\nthree", f);
  ASSERT_EQ(fclose(f), 0);
  EXPECT_EQ(twtest::ReadFile(tmp.File("w.twl")), "C:\\m\\one.mp3\r\ntwo\r\n\r\nthree");

  // "w" cuts the file, "a" adds to it.
  f = twfopen(Drive("w.twl").c_str(), "wt");
  fputs("x\n", f);
  fclose(f);
  f = twfopen(Drive("w.twl").c_str(), "a");
  fputs("y\n", f);
  fclose(f);
  EXPECT_EQ(twtest::ReadFile(tmp.File("w.twl")), "x\r\ny\r\n");

  f = twfopen(Drive("w.twl").c_str(), "wb");
  fputs("a\nb\x1A\r\n", f);
  fclose(f);
  f = twfopen(Drive("w.twl").c_str(), "rb");
  EXPECT_EQ(Lines(f), (std::vector<std::string>{"a\n", "b\x1A\r\n"}));
  fclose(f);
}

// "w" writes a new file beside the old one and puts it in place at fclose;
// a failed write leaves the old file and makes fclose fail.
TEST_F(TextFile, WritingReplacesTheFileOnlyWhenItIsComplete) {
  twtest::WriteFile(tmp.File("w.twl"), "old\r\n");
  FILE* f = twfopen(Drive("w.twl").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("new\n", f);
  fflush(f);
  EXPECT_EQ(twtest::ReadFile(tmp.File("w.twl")), "old\r\n");  // not cut meanwhile
  EXPECT_EQ(fclose(f), 0);
  EXPECT_EQ(twtest::ReadFile(tmp.File("w.twl")), "new\r\n");

  tw::dos::SetReplaceFaultForTest(3);
  f = twfopen(Drive("w.twl").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("newer\n", f);
  errno = 0;
  EXPECT_EQ(fclose(f), EOF);
  EXPECT_EQ(errno, ENOSPC);
  tw::dos::SetReplaceFaultForTest(-1);
  EXPECT_EQ(twtest::ReadFile(tmp.File("w.twl")), "new\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

TEST_F(TextFile, NamesInDriveFormAndErrors) {
  twtest::WriteFile(tmp.File("r.twl"), "x\r\n");
  // Relative to the current drive and directory.
  ASSERT_EQ(DosSetCurrentDir(Drive("").c_str()), NO_ERROR);
  FILE* f = twfopen("r.twl", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Lines(f), std::vector<std::string>{"x\n"});
  fclose(f);
  DosSetCurrentDir("C:\\");

  struct Case {
    std::string name;
    const char* mode;
    int err;
  } cases[] = {
      {Drive("missing.twl"), "r", ENOENT},
      {Drive("no/such/dir.twl"), "w", ENOENT},
      {"Q:\\x.twl", "r", ENOENT},  // a drive without mapping
      {Drive("r.twl"), "x", EINVAL},
      {Drive("r.twl"), "rq", EINVAL},
      // Regular files only, and nothing waits for a FIFO's other end.
      {Drive("fifo"), "r", EINVAL},
      {Drive("fifo"), "w", EINVAL},
      {Drive("fifo"), "a", ENXIO},  // no reader
      {Drive("dir"), "r", EISDIR},
      {Drive("dir"), "w", EISDIR},
      {"C:\\dev\\null", "r", EINVAL},
  };
  ASSERT_EQ(mkfifo(tmp.File("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(tmp.File("dir"));
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(twfopen(c.name.c_str(), c.mode), nullptr) << c.name << " " << c.mode;
    EXPECT_EQ(errno, c.err) << c.name << " " << c.mode;
  }
  EXPECT_EQ(twfopen(nullptr, "r"), nullptr);
  EXPECT_EQ(twfopen(Drive("r.twl").c_str(), nullptr), nullptr);
}

}  // namespace
