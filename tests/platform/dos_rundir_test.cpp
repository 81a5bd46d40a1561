// The per-user runtime directory: made private, and never one another user
// or a link could hand over. A place someone else holds is left alone, and
// a private directory of this user beside it serves every copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/rundir.h"
#include "platform/os2.h"
#include "tests/support/tempdir.h"

// Checks which directory tw::dos::RuntimeDir picks and that it is private. The fixture clears
// XDG_RUNTIME_DIR and points TMPDIR at a fresh directory, so the usual path can be worked out from
// the effective user id. One test takes the undisturbed path under each variable; the other puts
// an obstacle there and examines the fallback. To compare processes, the program starts itself
// again with a filter for RunDirPeer.Report, which writes its answer to a file the parent reads
// back.
extern char** environ;

namespace {

constexpr PCSZ kName = "\\sharemem\\TW_RUNDIR";

// Runs only as the second process: writes the directory it finds.
TEST(RunDirPeer, Report) {
  const char* out = std::getenv("TW_RUNDIR_OUT");
  if (!out) GTEST_SKIP() << "runs as the second process only";
  std::string dir;
  ASSERT_EQ(tw::dos::RuntimeDir(&dir), NO_ERROR);
  twtest::WriteFile(out, dir);
}

// What another process started with the same environment finds.
std::string SecondProcessFinds(const std::string& out) {
  // The output variable goes in ahead of the inherited ones, so getenv in the child meets this
  // entry first.
  std::vector<std::string> env{"TW_RUNDIR_OUT=" + out};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  // envp points into the strings of env, so env must be complete by here: a later push_back could
  // move them.
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter = "--gtest_filter=RunDirPeer.Report";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return "";
  int status = -1;
  waitpid(pid, &status, 0);
  return twtest::ReadFile(out);
}

class RunDir : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", tmp_.path().c_str(), 1);
  }
  void TearDown() override {
    // Both are unset first because saved_ holds only variables that were set; one that was absent
    // before the test ends absent.
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    for (auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  std::string Usual() const { return tmp_.File("tunewell-" + std::to_string(geteuid())); }

  // Kept apart from out_ because the obstacle test empties tmp_ between cases, while the link's
  // target and the child's answer must survive.
  twtest::TempDir tmp_;
  twtest::TempDir out_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

bool IsPrivate(const std::string& path) {
  // lstat looks at a link itself, so a link to a private directory fails S_ISDIR.
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 0777) == 0700;
}

TEST_F(RunDir, UsualPlaceIsMadePrivate) {
  std::string dir;
  ASSERT_EQ(tw::dos::RuntimeDir(&dir), NO_ERROR);
  EXPECT_EQ(dir, Usual());
  EXPECT_TRUE(IsPrivate(dir));
  // The answer must follow the environment within one process, and here the name carries no user
  // id.
  setenv("XDG_RUNTIME_DIR", out_.path().c_str(), 1);
  ASSERT_EQ(tw::dos::RuntimeDir(&dir), NO_ERROR);
  EXPECT_EQ(dir, out_.File("tunewell"));
  EXPECT_TRUE(IsPrivate(dir));
}

TEST_F(RunDir, APlaceSomeoneElseHoldsIsLeftForAPrivateOneEveryCopyFinds) {
  const std::string elsewhere = out_.File("elsewhere");
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  struct Case {
    const char* what;
    bool needsRoot;
    void (*make)(const std::string& path, const std::string& elsewhere);
  } cases[] = {
      {"another user's directory", true,
       [](const std::string& p, const std::string&) {
         mkdir(p.c_str(), 0700);
         (void)!chown(p.c_str(), 65534, 65534);
       }},
      {"open to others", false,
       [](const std::string& p, const std::string&) {
         mkdir(p.c_str(), 0700);
         // mkdir's mode is cut by the umask (0755 under 077 gives 0700), so chmod sets the open
         // mode for certain.
         chmod(p.c_str(), 0755);
       }},
      {"a link", false,
       [](const std::string& p, const std::string& e) { (void)!symlink(e.c_str(), p.c_str()); }},
      {"a file", false,
       [](const std::string& p, const std::string&) { close(creat(p.c_str(), 0600)); }},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && geteuid() != 0) continue;
    for (auto& e : std::filesystem::directory_iterator(tmp_.path()))
      std::filesystem::remove_all(e.path());
    c.make(Usual(), elsewhere);
    struct stat held {};
    ASSERT_EQ(lstat(Usual().c_str(), &held), 0) << c.what;

    std::string dir;
    ASSERT_EQ(tw::dos::RuntimeDir(&dir), NO_ERROR) << c.what;
    EXPECT_NE(dir, Usual()) << c.what;
    // For user 1000 the fallback must start with "tunewell-1000-"; rfind from position 0 matches
    // only at the start.
    EXPECT_EQ(dir.rfind(Usual() + "-", 0), 0u) << c.what << ": " << dir;
    EXPECT_TRUE(IsPrivate(dir)) << c.what;
    // The fallback exists by now, so this call must reuse it, not make another.
    std::string again;
    ASSERT_EQ(tw::dos::RuntimeDir(&again), NO_ERROR);
    EXPECT_EQ(again, dir) << c.what;
    EXPECT_EQ(SecondProcessFinds(out_.File("found")), dir) << c.what;

    // The place held is left as it was, and shared memory works.
    struct stat now {};
    ASSERT_EQ(lstat(Usual().c_str(), &now), 0) << c.what;
    EXPECT_EQ(now.st_uid, held.st_uid) << c.what;
    EXPECT_EQ(now.st_mode, held.st_mode) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << c.what;
    PVOID pb = nullptr;
    EXPECT_EQ(DosAllocSharedMem(&pb, kName, 16, PAG_COMMIT | PAG_WRITE), NO_ERROR) << c.what;
    if (pb) DosFreeMem(pb);
  }
}

}  // namespace
