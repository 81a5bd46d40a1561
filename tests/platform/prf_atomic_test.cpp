// A writer process killed in the middle of replacing the profile leaves the
// old or the new file whole, never a mixture or a cut file, and the next
// write clears away its temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os2.h"
#include "platform/prf/store.h"
#include "tests/support/tempdir.h"

namespace {

// One generation of the value: its number, then 1 MiB of one byte, so that
// a value mixed from two writes or cut short shows at once.
std::string Blob(unsigned gen) {
  char head[16];
  snprintf(head, sizeof head, "gen%08u", gen);
  return std::string(head) + std::string(1 << 20, static_cast<char>('A' + gen % 26));
}

// Kills and reaps the writer on every way out of the test, so that a failed
// assertion never leaves it writing for ever.
struct Writer {
  pid_t pid = -1;
  ~Writer() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

bool TempFileExists(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp") != std::string::npos) return true;
  return false;
}

TEST(PrfAtomic, KilledWriterLeavesOldOrNewProfile) {
  twtest::TempDir dir(true);
  twtest::WriteFile("Kill.INI", "");  // a file here is used in place
  {
    HINI h = PrfOpenProfile(0, "Kill.INI");
    std::string b = Blob(0);
    ASSERT_TRUE(PrfWriteProfileData(h, "Data", "blob", b.data(), static_cast<ULONG>(b.size())));
    PrfCloseProfile(h);
  }
  unsigned lastGen = 0;
  for (int round = 0; round < 6; ++round) {
    Writer writer;
    pid_t parent = getpid();
    pid_t pid = writer.pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The writer also ends when the test process dies first.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
      HINI h = PrfOpenProfile(0, "Kill.INI");
      for (unsigned gen = lastGen + 1;; ++gen) {
        std::string b = Blob(gen);
        PrfWriteProfileData(h, "Data", "blob", b.data(), static_cast<ULONG>(b.size()));
      }
    }
    // Kill it while a replacement is under way, a little later each round
    // so that different steps of the replacement are hit.
    // The writer may finish that replacement at any moment, so the loop's
    // own sighting is what counts, not a second look.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool fStarted = false;
    while (!(fStarted = TempFileExists(dir.path())) && std::chrono::steady_clock::now() < deadline)
      usleep(100);
    ASSERT_TRUE(fStarted) << "the writer never started a replacement";
    usleep(static_cast<useconds_t>(round * 700));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    writer.pid = -1;
    ASSERT_TRUE(WIFSIGNALED(status));

    // The file is exactly what the writer writes whole, and its value is one
    // generation, not older than the one seen before.
    std::string text = twtest::ReadFile("Kill.INI");
    ASSERT_EQ(tw::prf::FormatProfile(tw::prf::ParseProfile(text)), text) << "round " << round;
    HINI h = PrfOpenProfile(0, "Kill.INI");
    ULONG cb = 0;
    ASSERT_TRUE(PrfQueryProfileSize(h, "Data", "blob", &cb));
    std::string got(cb, '\0');
    ASSERT_TRUE(PrfQueryProfileData(h, "Data", "blob", got.data(), &cb));
    PrfCloseProfile(h);
    unsigned gen = 0;
    ASSERT_EQ(sscanf(got.c_str(), "gen%8u", &gen), 1);
    EXPECT_EQ(got, Blob(gen)) << "round " << round;
    EXPECT_GE(gen, lastGen);
    lastGen = gen;

    // What a killed writer leaves behind is only its hidden temporary file,
    // and the next write removes it; the temporary file of a writer that
    // still runs stays.
    const std::string live = ".Kill.INI.tmp" + std::to_string(getppid()) + "-0";
    twtest::WriteFile(dir.File(live), "busy");
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_TRUE(e.path().filename().string().rfind(".Kill.INI.tmp", 0) == 0 ||
                  e.path().filename() == "Kill.INI")
          << e.path();
    h = PrfOpenProfile(0, "Kill.INI");
    ASSERT_TRUE(PrfWriteProfileString(h, "Mark", "round", std::to_string(round).c_str()));
    PrfCloseProfile(h);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{live, "Kill.INI"})) << "round " << round;
    std::filesystem::remove(dir.File(live));
  }
}

}  // namespace
