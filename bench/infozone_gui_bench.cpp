// The info zone's cost: one timer tick while counting and while scrolling,
// and the process's CPU share over 10 seconds of real 40 ms ticks when idle,
// counting and scrolling (the goal is well under 1% of one core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "platform/dos/thread.h"
#include "resources/ids.h"
#include "settings/settings.h"

namespace {

const char szLongName[] =
    "Quiet Evening Waltz for Strings (live at the Old Harbour Hall, second take).mp3";

UCHAR ucSecond = 0;

MRESULT EXPENTRY fnPanel(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Panel {
  HWND hwndPanel = 0, hwndIZ = 0;
  Panel() {
    static bool fInit = false;
    if (!fInit) {
      setenv("QT_QPA_PLATFORM", "offscreen", 0);
      hab = WinInitialize(0);
      WinCreateMsgQueue(hab, 0);
      WinRegisterClass(hab, "IZBenchPanel", fnPanel, 0, 0);
      WinRegisterClass(hab, INFOZONE_CLASS, fnInfoZone, CS_SYNCPAINT, 0);
      fInit = true;
    }
    GenOptions.fScrollingText = TRUE;
    hwndPanel = WinCreateWindow(HWND_DESKTOP, "IZBenchPanel", "", WS_VISIBLE, 100, 100, 325, 110,
                                HWND_DESKTOP, HWND_TOP, 1, nullptr, nullptr);
    hwndIZ = WinCreateWindow(hwndPanel, INFOZONE_CLASS, "", WS_VISIBLE, 6, 42, 313, 62, hwndPanel,
                             HWND_TOP, ID_INFOZONE, nullptr, nullptr);
    Pump();
  }
  ~Panel() {
    WinDestroyWindow(hwndPanel);
    Pump();
  }
  void Pump() {
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
  }
  void Song(PCSZ pszName, PCSZ pszPlayer) {
    WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP(pszName), MPFROMP(pszPlayer));
  }
  void Tick() { WinSendMsg(hwndIZ, WM_TIMER, MPVOID, MPVOID); }
};

void UseTestClock() {
  tw::dos::SetClockForTests([](DATETIME* dt) {
    *dt = DATETIME{};
    dt->seconds = ucSecond;
  });
}

// Counting: every tick sees a new second and redraws the colon and four cells.
void BM_TickCounting(benchmark::State& state) {
  UseTestClock();
  Panel p;
  p.Song("short.mp3", "mpg123");
  for (auto _ : state) {
    ucSecond = static_cast<UCHAR>((ucSecond + 1) % 60);
    p.Tick();
  }
  tw::dos::SetClockForTests(nullptr);
}
BENCHMARK(BM_TickCounting);

// Scrolling: the clock stands still, each tick is one copy from the strip.
void BM_TickScrolling(benchmark::State& state) {
  UseTestClock();
  Panel p;
  p.Song(szLongName, nullptr);
  for (auto _ : state) p.Tick();
  tw::dos::SetClockForTests(nullptr);
}
BENCHMARK(BM_TickScrolling);

double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The real message loop with the real 40 ms timer and wall clock for 10 s;
// reports the CPU time used as a share of one core.
void CpuShare(benchmark::State& state, PCSZ pszName, PCSZ pszPlayer) {
  for (auto _ : state) {
    Panel p;
    if (pszName) p.Song(pszName, pszPlayer);
    auto t0 = std::chrono::steady_clock::now();
    auto end = t0 + std::chrono::seconds(10);
    double cpu0 = CpuSeconds();
    QMSG q;
    while (std::chrono::steady_clock::now() < end && WinGetMsg(hab, &q, 0, 0, 0))
      WinDispatchMsg(hab, &q);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / wall;
  }
}
void BM_CpuShareIdle(benchmark::State& state) {
  CpuShare(state, nullptr, nullptr);
}
void BM_CpuShareCounting(benchmark::State& state) {
  CpuShare(state, "short.mp3", "mpg123");
}
void BM_CpuShareScrolling(benchmark::State& state) {
  CpuShare(state, szLongName, "mpg123");
}
BENCHMARK(BM_CpuShareIdle)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CpuShareCounting)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CpuShareScrolling)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
