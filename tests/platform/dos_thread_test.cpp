// Threads of DosCreateThread: a thread that did one piece of work and takes
// the next leaves nothing of the first behind, and work given while every
// thread is busy still runs.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/dos/thread.h"
#include "platform/os2.h"

namespace {

bool WaitFor(const std::function<bool()>& pred, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// What a piece of work saw of its thread.
struct Seen {
  std::thread::id thread;
  int err = -1;
  bool usr1Blocked = false, usr2Blocked = false;
  HAB hab = 0;
  HMQ hmq = 0;
  HWND hwnd = 0;
  BOOL oldWindowAlive = TRUE;
  BOOL messageLeft = TRUE;
  std::atomic<bool> done{false};
};
Seen first, second;

MRESULT EXPENTRY fnQuiet(HWND, ULONG, MPARAM, MPARAM) {
  return 0;
}

void Look(Seen& s) {
  s.thread = std::this_thread::get_id();
  s.err = errno;
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  s.usr1Blocked = sigismember(&mask, SIGUSR1) == 1;
  s.usr2Blocked = sigismember(&mask, SIGUSR2) == 1;
}

// Leaves all it can behind: a queue with a window and a message waiting,
// errno set, a signal blocked.
void LeaveEverything(ULONG_PTR) {
  Look(first);
  first.hab = WinInitialize(0);
  first.hmq = WinCreateMsgQueue(first.hab, 0);
  WinRegisterClass(first.hab, "TWThreadTest", fnQuiet, 0, 0);
  first.hwnd = WinCreateWindow(HWND_OBJECT, "TWThreadTest", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1,
                               nullptr, nullptr);
  WinPostMsg(first.hwnd, WM_USER, MPVOID, MPVOID);
  sigset_t usr2;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &usr2, nullptr);
  errno = EBADF;
  first.done = true;
}

void LookAround(ULONG_PTR) {
  Look(second);
  second.hab = WinInitialize(0);
  second.oldWindowAlive = WinIsWindow(second.hab, first.hwnd);
  second.hmq = WinCreateMsgQueue(second.hab, 0);
  QMSG qmsg;
  second.messageLeft = WinPeekMsg(second.hab, &qmsg, 0, 0, 0, PM_REMOVE);
  WinDestroyMsgQueue(second.hmq);
  WinTerminate(second.hab);
  second.done = true;
}

TEST(Threads, ReusedThreadStartsFresh) {
  first.done = false;
  second.done = false;
  TID tid1 = 0, tid2 = 0;
  ASSERT_EQ(DosCreateThread(&tid1, LeaveEverything, 0, 0, 8192), NO_ERROR);
  ASSERT_TRUE(WaitFor([] { return first.done.load(); }));
  ASSERT_TRUE(WaitFor([] { return tw::dos::IdleThreads() > 0; }));
  // The asking thread's mask is the new work's, as for a new thread.
  sigset_t usr1, old;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &usr1, &old);
  ASSERT_EQ(DosCreateThread(&tid2, LookAround, 0, 0, 8192), NO_ERROR);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_TRUE(WaitFor([] { return second.done.load(); }));

  EXPECT_EQ(second.thread, first.thread);  // the same thread took the second piece
  EXPECT_NE(tid1, tid2);
  EXPECT_EQ(second.err, 0);
  EXPECT_TRUE(second.usr1Blocked);
  EXPECT_FALSE(second.usr2Blocked);
  EXPECT_NE(second.hab, first.hab);
  EXPECT_NE(second.hmq, first.hmq);
  EXPECT_FALSE(second.oldWindowAlive);
  EXPECT_FALSE(second.messageLeft);
}

// More work at once than there are idle threads, twice: every piece runs,
// each with a thread id of its own.
std::mutex g_lock;
std::set<std::thread::id> g_threads;
std::atomic<int> g_running{0}, g_finished{0};
std::atomic<bool> g_release{false};

void Busy(ULONG_PTR) {
  {
    std::lock_guard g(g_lock);
    g_threads.insert(std::this_thread::get_id());
  }
  g_running++;
  while (!g_release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  g_finished++;
}

TEST(Threads, WorkBeyondTheIdleThreadsRunsAtOnce) {
  constexpr int kAtOnce = 12;
  g_finished = 0;
  std::set<TID> tids;
  for (int round = 1; round <= 2; round++) {
    g_release = false;
    g_running = 0;
    g_threads.clear();
    for (int i = 0; i < kAtOnce; i++) {
      TID tid = 0;
      ASSERT_EQ(DosCreateThread(&tid, Busy, 0, 0, 8192), NO_ERROR);
      tids.insert(tid);
    }
    // All run side by side: none waits for another to finish.
    ASSERT_TRUE(WaitFor([&] { return g_running == kAtOnce; })) << round;
    EXPECT_EQ(g_threads.size(), size_t(kAtOnce));
    g_release = true;
    ASSERT_TRUE(WaitFor([&] { return g_finished == round * kAtOnce; })) << round;
  }
  EXPECT_EQ(tids.size(), size_t(2 * kAtOnce));
}

}  // namespace
