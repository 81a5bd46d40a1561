// Threads, sleeping and the wall clock of the control program.
//
// The threads of DosCreateThread are kept when their work is done and take
// the next DosCreateThread's work: a player thread per song then costs a
// hand-over, not a thread's creation and end. A thread that has just finished
// waits a little before it sleeps, because the next song's thread is usually
// asked for right after the last one ends. Before a thread takes new work the
// layer's state of the old work is gone (the end hooks: its message queue
// and anchor block), errno is 0 and the signal mask is that of the thread
// that asked for the new work, as a new thread's would be.
#include "platform/dos/thread.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<TID> g_nextTid{2};  // 1 is the main thread
std::mutex g_clockLock;
std::function<void(DATETIME*)> g_clock;

using Clock = std::chrono::steady_clock;

constexpr size_t kStack = 1u << 20;  // the C++ runtime and the sanitizers need far more than 8 KB
// How long a thread that has finished looks for new work before it sleeps,
// and how long it sleeps before it ends.
constexpr auto kSpin = std::chrono::microseconds(500);
constexpr auto kIdle = std::chrono::seconds(30);

struct ThreadStart {
  PFNTHREAD pfn;
  ULONG_PTR param;
  sigset_t mask;  // the asking thread's
  bool pooled;    // false: a thread of its own, which ends with its work
};

// A thread of the pool. Its work is handed over in `start`; the lock and
// the condition are for a thread that has stopped spinning.
struct Worker {
  std::mutex m;
  std::condition_variable cv;
  std::atomic<ThreadStart*> start{nullptr};
};

struct Pool {
  std::mutex m;
  std::vector<std::shared_ptr<Worker>> idle;  // newest last: it may still be spinning
  std::mutex hookLock;
  std::vector<void (*)()> endHooks;
};

// Never destroyed: idle threads may still use it while the process ends.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

void RunEndHooks() {
  Pool& pool = ThePool();
  std::vector<void (*)()> hooks;
  {
    std::lock_guard g(pool.hookLock);
    hooks = pool.endHooks;
  }
  for (auto fn : hooks) fn();
}

// Waits for the next work: spinning first, then asleep. Null when none came
// and the thread has left the pool.
ThreadStart* AwaitWork(const std::shared_ptr<Worker>& self) {
  Clock::time_point spinEnd = Clock::now() + kSpin;
  for (unsigned i = 0;; ++i) {
    if (self->start.load(std::memory_order_relaxed))
      return self->start.exchange(nullptr, std::memory_order_acquire);
    if (i % 64 == 63) {
      if (Clock::now() >= spinEnd) break;
      std::this_thread::yield();  // others that are ready run first
    }
  }
  Pool& pool = ThePool();
  for (;;) {
    std::unique_lock lk(self->m);
    self->cv.wait_for(lk, kIdle, [&] { return self->start.load() != nullptr; });
    if (ThreadStart* s = self->start.exchange(nullptr, std::memory_order_acquire)) return s;
    lk.unlock();
    // Slept long enough: leave, unless work is already on its way.
    std::lock_guard g(pool.m);
    auto it = std::find(pool.idle.begin(), pool.idle.end(), self);
    if (it != pool.idle.end()) {
      pool.idle.erase(it);
      return nullptr;
    }
  }
}

void* ThreadMain(void* arg) {
  auto self = std::make_shared<Worker>();
  ThreadStart* start = static_cast<ThreadStart*>(arg);
  while (start) {
    std::unique_ptr<ThreadStart> own(start);
    pthread_sigmask(SIG_SETMASK, &own->mask, nullptr);
    errno = 0;
    own->pfn(own->param);
    RunEndHooks();
    if (!own->pooled) break;
    own.reset();
    {
      Pool& pool = ThePool();
      std::lock_guard g(pool.m);
      pool.idle.push_back(self);
    }
    start = AwaitWork(self);
  }
  return nullptr;
}

// Gives the work to an idle thread; false when there is none.
bool HandOver(ThreadStart* start) {
  std::shared_ptr<Worker> w;
  {
    Pool& pool = ThePool();
    std::lock_guard g(pool.m);
    if (pool.idle.empty()) return false;
    w = std::move(pool.idle.back());
    pool.idle.pop_back();
  }
  {
    std::lock_guard g(w->m);  // a thread about to sleep sees it or is woken
    w->start.store(start, std::memory_order_release);
  }
  w->cv.notify_one();
  return true;
}

}  // namespace

void tw::dos::SetClockForTests(std::function<void(DATETIME*)> clock) {
  std::lock_guard g(g_clockLock);
  g_clock = std::move(clock);
}

void tw::dos::AddThreadEndHook(void (*fn)()) {
  Pool& pool = ThePool();
  std::lock_guard g(pool.hookLock);
  pool.endHooks.push_back(fn);
}

size_t tw::dos::IdleThreads() {
  Pool& pool = ThePool();
  std::lock_guard g(pool.m);
  return pool.idle.size();
}

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag, ULONG cbStack) {
  if (!pfn) return ERROR_INVALID_PARAMETER;
  if (flag & CREATE_SUSPENDED) return ERROR_INVALID_PARAMETER;  // nothing here needs it
  // The stack asked for is a minimum. The pool's threads have kStack; a
  // larger stack gets a thread of its own.
  bool pooled = cbStack <= kStack;
  auto start = std::make_unique<ThreadStart>(ThreadStart{pfn, param, {}, pooled});
  pthread_sigmask(SIG_SETMASK, nullptr, &start->mask);
  TID tid = g_nextTid++;
  if (!pooled || !HandOver(start.get())) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::max<size_t>(cbStack, kStack));
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t th;
    int rc = pthread_create(&th, &attr, ThreadMain, start.get());
    pthread_attr_destroy(&attr);
    if (rc != 0) return ERROR_NOT_ENOUGH_MEMORY;
  }
  start.release();
  if (ptid) *ptid = tid;
  return NO_ERROR;
}

APIRET DosSleep(ULONG msec) {
  if (msec == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(msec));
  return NO_ERROR;
}

APIRET DosGetDateTime(PDATETIME pdt) {
  if (!pdt) return ERROR_INVALID_PARAMETER;
  {
    std::lock_guard g(g_clockLock);
    if (g_clock) {
      g_clock(pdt);
      return NO_ERROR;
    }
  }
  auto now = std::chrono::system_clock::now();
  time_t t = std::chrono::system_clock::to_time_t(now);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  struct tm tmv {};
  if (!localtime_r(&t, &tmv) && !gmtime_r(&t, &tmv)) tmv = tm{};  // a time no calendar holds
  pdt->hours = static_cast<UCHAR>(tmv.tm_hour);
  pdt->minutes = static_cast<UCHAR>(tmv.tm_min);
  pdt->seconds = static_cast<UCHAR>(tmv.tm_sec);
  pdt->hundredths = static_cast<UCHAR>((ms % 1000) / 10);
  pdt->day = static_cast<UCHAR>(tmv.tm_mday);
  pdt->month = static_cast<UCHAR>(tmv.tm_mon + 1);
  pdt->year = static_cast<USHORT>(tmv.tm_year + 1900);
  pdt->timezone = static_cast<SHORT>(-tmv.tm_gmtoff / 60);
  pdt->weekday = static_cast<UCHAR>(tmv.tm_wday);
  return NO_ERROR;
}
