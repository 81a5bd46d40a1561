// CPU while a song plays: the control window on a real X server (a private
// Xvfb) stopped, counting the time and scrolling a long name, each in a
// process of its own, beside a bare Qt program that blits a 307 x 23 strip
// every 40 ms (tw_strip_probe, linked against Qt alone). The four run side
// by side over the same window of time (TW_BENCH_CPU_SECONDS, 20 by default)
// and each reports its own CPU time and its timer ticks; the ratios are to
// the bare program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/tunewell.h"
#include "bench/benchutil.h"
#include "bench/xvfb.h"
#include "display/infozone.h"
#include "resources/ids.h"
#include "settings/settings.h"

namespace {

using twbench::Median;

const char szLongName[] =
    "Quiet Evening Waltz for Strings (live at the Old Harbour Hall, second take).mp3";
const char* g_self = nullptr;
int g_reportFd = -1;
double g_window = 20;  // seconds measured in a round
int g_rounds = 3;
const double kWarmUp = 1.5;

double CpuMs() {
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return (double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
          double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3);
}

void Report(double ms, long ticks) {
  std::string s = std::to_string(ms) + " " + std::to_string(ticks) + "\n";
  if (write(g_reportFd, s.data(), s.size()) < 0) {
  }
}

int RunTunewell(const char* role) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, INFOZONE_CLASS, fnInfoZone, CS_SIZEREDRAW, 0);
  SetDefaultOptions();
  GenOptions.fScrollingText = TRUE;
  swpWinPos.x = 100;
  swpWinPos.y = 300;
  HWND hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnTunewell, 0, DLG_TUNEWELL, nullptr);
  HWND hwndIZ = WinWindowFromID(hwnd, ID_INFOZONE);
  if (strcmp(role, "stopped") == 0) {
    WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP("short.mp3"), MPVOID);
    WinSendMsg(hwndIZ, IZM_STOPPED, MPVOID, MPVOID);
  } else {
    WinSendMsg(hwndIZ, IZM_SETSONG,
               MPFROMP(strcmp(role, "scrolling") == 0 ? szLongName : "short.mp3"),
               MPFROMP("mpg123"));
  }
  using Clock = std::chrono::steady_clock;
  auto t0 = Clock::now();
  auto start = t0 + std::chrono::duration<double>(kWarmUp);
  auto end = start + std::chrono::duration<double>(g_window);
  bool fMeasuring = false;
  double cpu0 = 0;
  long ticks = 0;
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) {
    WinDispatchMsg(hab, &q);
    if (fMeasuring && q.msg == WM_TIMER && q.hwnd == hwndIZ) ++ticks;
    auto now = Clock::now();
    if (!fMeasuring && now >= start) {
      fMeasuring = true;
      cpu0 = CpuMs();
    } else if (fMeasuring && now >= end) {
      Report(CpuMs() - cpu0, ticks);
      _exit(0);
    }
  }
  return 1;
}

// Rounds of the four processes side by side (TW_BENCH_CPU_ROUNDS, 3 by
// default), each on an X server of its own; the figures are the medians of
// the rounds, each ratio taken within its round.
void BM_CpuWhilePlaying(benchmark::State& state) {
  for (auto _ : state) {
    const char* roles[] = {"bare", "stopped", "counting", "scrolling"};
    std::vector<double> ms[4], ticks[4], ratios[4];
    for (int round = 0; round < g_rounds; round++) {
      twbench::Xvfb x;
      if (x.display < 0) {
        state.SkipWithError("no Xvfb");
        return;
      }
      pid_t pids[4];
      int fds[4];
      for (int i = 0; i < 4; i++)
        pids[i] = twbench::StartChild(i == 0 ? TW_STRIP_PROBE_PATH : g_self, roles[i], x.display,
                                      &fds[i]);
      double got[4], tick[4] = {};
      int wait = int((g_window + kWarmUp + 30) * 1000);
      for (int i = 0; i < 4; i++)
        got[i] = pids[i] > 0 ? twbench::CollectChild(pids[i], fds[i], wait, &tick[i]) : -1;
      if (got[0] <= 0 || got[1] < 0 || got[2] < 0 || got[3] < 0) {
        state.SkipWithError("a child did not report");
        return;
      }
      for (int i = 0; i < 4; i++) {
        ms[i].push_back(got[i]);
        ticks[i].push_back(tick[i]);
        ratios[i].push_back(got[i] / got[0]);
      }
    }
    state.counters["window_s"] = g_window;
    state.counters["rounds"] = g_rounds;
    for (int i = 0; i < 4; i++) {
      state.counters[std::string(roles[i]) + "_ms"] = Median(ms[i]);
      if (i > 0) state.counters[std::string(roles[i]) + "_ratio"] = Median(ratios[i]);
    }
    // Timer ticks in a window: both sides keep the same 40 ms pace.
    state.counters["bare_ticks"] = Median(ticks[0]);
    state.counters["scrolling_ticks"] = Median(ticks[3]);
  }
}
BENCHMARK(BM_CpuWhilePlaying)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  static const std::string self = twbench::SelfExe();
  g_self = self.c_str();
  if (const char* s = getenv("TW_BENCH_CPU_SECONDS")) g_window = atof(s) > 0 ? atof(s) : g_window;
  if (const char* s = getenv("TW_BENCH_CPU_ROUNDS")) g_rounds = atoi(s) > 0 ? atoi(s) : g_rounds;
  if (argc == 4 && strcmp(argv[1], "--child") == 0) {
    g_reportFd = atoi(argv[3]);
    return RunTunewell(argv[2]);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
