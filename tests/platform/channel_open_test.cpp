// When a process becomes reachable by other copies: its window channel opens
// with its first window, not with its message queue, so a copy that only
// hands a file over never opens one. A program of its own, so that no other
// test has opened the channel before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os2.h"
#include "tests/support/tempdir.h"

namespace {

// This process's channel socket in the runtime directory, if there is one.
bool HasChannel(const std::string& runtime) {
  std::string suffix = "-" + std::to_string(getpid()) + ".sock";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(runtime + "/tunewell", ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind("ch-", 0) == 0 && name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  }
  return false;
}

TEST(ChannelOpen, WithTheFirstWindowNotWithTheQueue) {
  twtest::TempDir dir;
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(hmq);
  EXPECT_FALSE(HasChannel(dir.path())) << "a queue alone opens no channel";
  HWND hwnd = WinCreateWindow(HWND_OBJECT, WC_STATIC, nullptr, 0, 0, 0, 0, 0, HWND_OBJECT, HWND_TOP,
                              1, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  EXPECT_TRUE(HasChannel(dir.path())) << "the first window opens it";
  PID pid = 0;
  TID tid = 0;
  EXPECT_TRUE(WinQueryWindowProcess(hwnd, &pid, &tid));
  EXPECT_EQ(pid, static_cast<PID>(getpid()));
  WinDestroyWindow(hwnd);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace
