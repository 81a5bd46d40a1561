// The window core's message costs: same-thread and cross-thread WinSendMsg
// round trips, and post-to-get throughput.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "platform/os2.h"

namespace {

// Returns mp1 for WM_USER, so a send carries a value back; the null for WM_CREATE lets window
// creation go on.
MRESULT EXPENTRY EchoProc(HWND, ULONG msg, MPARAM mp1, MPARAM) {
  return msg == WM_USER ? MRFROMP(mp1) : nullptr;
}

struct Pm {
  // Members initialize in declaration order, so hab must stay above hmq, which is created from it.
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  Pm() { WinRegisterClass(hab, "BenchEcho", EchoProc, 0, 0); }
  ~Pm() {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
};

void BM_SendSameThread(benchmark::State& st) {
  Pm pm;
  HWND h = WinCreateWindow(HWND_OBJECT, "BenchEcho", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                           nullptr);
  for (auto _ : st) benchmark::DoNotOptimize(WinSendMsg(h, WM_USER, MPFROMLONG(1), nullptr));
  WinDestroyWindow(h);
}
BENCHMARK(BM_SendSameThread);

void BM_SendCrossThread(benchmark::State& st) {
  Pm pm;
  std::atomic<HWND> h{0};
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // Created on the worker so that sends to it cross threads; storing the handle also releases
    // the main thread's spin on h.
    h = WinCreateWindow(HWND_OBJECT, "BenchEcho", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                        nullptr);
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  while (!h) std::this_thread::yield();
  for (auto _ : st) benchmark::DoNotOptimize(WinSendMsg(h, WM_USER, MPFROMLONG(1), nullptr));
  // WM_QUIT makes the worker's WinGetMsg return false and ends its loop; without it the join would
  // wait forever.
  WinPostMsg(h, WM_QUIT, nullptr, nullptr);
  worker.join();
}
// Wall time, because the main thread's CPU time would leave out the worker's share.
BENCHMARK(BM_SendCrossThread)->UseRealTime();

void BM_PostThenGet(benchmark::State& st) {
  Pm pm;
  HWND h = WinCreateWindow(HWND_OBJECT, "BenchEcho", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                           nullptr);
  const int batch = 100;
  QMSG q;
  for (auto _ : st) {
    for (int i = 0; i < batch; ++i) WinPostMsg(h, WM_USER + 1, nullptr, nullptr);
    // Takes out as many messages as were posted, since WinGetMsg blocks on an empty queue.
    for (int i = 0; i < batch; ++i) {
      WinGetMsg(pm.hab, &q, 0, 0, 0);
      WinDispatchMsg(pm.hab, &q);
    }
  }
  // Counts messages, not batches: 1,000 iterations give 100,000 items.
  st.SetItemsProcessed(st.iterations() * batch);
  WinDestroyWindow(h);
}
BENCHMARK(BM_PostThenGet);

}  // namespace

BENCHMARK_MAIN();
