// Threads, sleeping and the wall clock of the control program.
#include "platform/dos/thread.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::atomic<TID> g_nextTid{2};  // 1 is the main thread
std::mutex g_clockLock;
std::function<void(DATETIME*)> g_clock;

struct ThreadStart {
  PFNTHREAD pfn;
  ULONG_PTR param;
};

void* ThreadMain(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  start->pfn(start->param);
  return nullptr;
}

}  // namespace

void tw::dos::SetClockForTests(std::function<void(DATETIME*)> clock) {
  std::lock_guard g(g_clockLock);
  g_clock = std::move(clock);
}

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag, ULONG cbStack) {
  if (!pfn) return ERROR_INVALID_PARAMETER;
  if (flag & CREATE_SUSPENDED) return ERROR_INVALID_PARAMETER;  // nothing here needs it
  // The stack asked for is a minimum: the C++ runtime (and the sanitizers)
  // need far more than the platform's typical 8 KB.
  size_t stack = std::max<size_t>(cbStack, 1u << 20);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* start = new ThreadStart{pfn, param};
  pthread_t th;
  int rc = pthread_create(&th, &attr, ThreadMain, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  if (ptid) *ptid = g_nextTid++;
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
