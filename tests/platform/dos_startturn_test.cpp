// Start turns between processes: this test program, started again, stands
// for an earlier copy that has not taken its turn yet and for the later copy
// that waits for it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/startturn.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Runs only inside the processes the test starts. The earlier copy says it
// runs, waits for "go", then ends or becomes another program (as a child
// forked to start a player does); the later one takes its turn.
TEST(StartTurnPeer, Run) {
  const char* role = std::getenv("TW_TURN_PEER");
  if (!role) GTEST_SKIP() << "runs as a started process only";
  const std::string dir = std::getenv("XDG_RUNTIME_DIR");
  if (std::strcmp(role, "later") == 0) {
    tw::dos::TakeStartTurn();
    return;
  }
  std::ofstream(dir + "/ready").put('1');
  while (!Exists(dir + "/go")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (std::strcmp(role, "exec") == 0)
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
  _exit(0);
}

pid_t Spawn(const std::string& dir, const std::string& role) {
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir, "TW_TURN_PEER=" + role};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*e, "TW_TURN_PEER=", 13) != 0)
      env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter = "--gtest_filter=StartTurnPeer.Run";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

template <typename F>
bool WaitFor(F f, std::chrono::milliseconds limit) {
  for (auto end = Clock::now() + limit; Clock::now() < end;) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return f();
}

bool HasTurnFile(const std::string& dir, pid_t pid) {
  std::error_code ec;
  std::string head = "turn-" + std::to_string(pid) + "-";
  for (const auto& e : std::filesystem::directory_iterator(dir + "/tunewell", ec))
    if (e.path().filename().string().rfind(head, 0) == 0) return true;
  return false;
}

// A later copy waits for an earlier one that has no turn yet, and goes on as
// soon as that one has ended or runs another program: the latter never takes
// a turn, and the later copy waited the longest wait for it.
TEST(StartTurn, ALaterCopyGoesOnOnceTheEarlierOneEndsOrBecomesAnotherProgram) {
  for (const char* how : {"exit", "exec"}) {
    SCOPED_TRACE(how);
    twtest::TempDir dir;
    pid_t earlier = Spawn(dir.path(), how);
    ASSERT_GT(earlier, 0);
    ASSERT_TRUE(WaitFor([&] { return Exists(dir.File("ready")); }, std::chrono::seconds(30)));
    pid_t later = Spawn(dir.path(), "later");
    ASSERT_GT(later, 0);
    EXPECT_TRUE(WaitFor([&] { return HasTurnFile(dir.path(), later); }, std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = -1;
    EXPECT_EQ(waitpid(later, &status, WNOHANG), 0) << "the later copy did not wait";
    std::ofstream(dir.File("go")).put('1');
    auto go = Clock::now();
    bool ended =
        WaitFor([&] { return waitpid(later, &status, WNOHANG) == later; }, std::chrono::seconds(2));
    EXPECT_TRUE(ended)
        << "still waiting "
        << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - go).count()
        << " ms after the earlier copy went";
    if (!ended) {
      kill(later, SIGKILL);
      waitpid(later, nullptr, 0);
    }
    kill(earlier, SIGKILL);
    waitpid(earlier, nullptr, 0);
    if (ended) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  }
}

}  // namespace
