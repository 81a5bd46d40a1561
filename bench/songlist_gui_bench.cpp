// Song lists through the Open dialog: the dialog answered with a list of
// 1,000, 10,000 and 100,000 entries, each read and queued on the real
// controller with the real info zone on the Qt backend. Its baseline is
// linear growth: "growth" is the time per entry at 100,000 over the time per
// entry at 1,000 (1.0 is linear); the goal for 100,000 is under a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "platform/core/filedlg.h"
#include "platform/dos/paths.h"
#include "platform/pmcrt.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/settings.h"
#include "settings/songfiles.h"

namespace {

MRESULT EXPENTRY fnPanel(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
void FreeStart(ULONG_PTR p) {
  FreeSessionStart(reinterpret_cast<SESSION_START*>(p));
}

struct Fixture {
  HAB hab = 0;
  HWND hwndMain = 0;
  std::map<int, std::string> lists;  // entries -> drive form of the list file
  std::map<int, std::string> hosts;

  Fixture() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "SLBenchPanel", fnPanel, 0, 0);
    WinRegisterClass(hab, INFOZONE_CLASS, fnInfoZone, CS_SYNCPAINT, 0);
    SetDefaultOptions();
    GenOptions.fAutoPlay = 0;
    GenOptions.fNewAction = 1;
    hwndMain = WinCreateWindow(HWND_DESKTOP, "SLBenchPanel", "", WS_VISIBLE, 100, 100, 325, 110,
                               HWND_DESKTOP, HWND_TOP, 1, nullptr, nullptr);
    WinCreateWindow(hwndMain, INFOZONE_CLASS, "", WS_VISIBLE, 6, 42, 313, 62, hwndMain, HWND_TOP,
                    ID_INFOZONE, nullptr, nullptr);
    SetControlWindow(hwndMain);
    pfnPlayerThread = FreeStart;
    Pump();
    for (int n : {1000, 10000, 100000}) {
      char szTmpl[] = "/tmp/tw-bench-XXXXXX.twl";
      int fd = mkstemps(szTmpl, 4);
      close(fd);
      hosts[n] = szTmpl;
      lists[n] = tw::dos::HostToDrive(szTmpl);
      FILE* f = fopen(szTmpl, "w");
      for (int i = 0; i < n; i++)
        fprintf(f, "C:\\music\\album %d\\%d - a song with a longer title.mp3\n", i / 12, i);
      fclose(f);
    }
  }
  ~Fixture() {
    for (auto& [n, host] : hosts) unlink(host.c_str());
  }
  void Pump() {
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
  }
  // Open, the list chosen, Return: every entry queued. Seconds taken.
  double Load(int n) {
    std::string file = lists[n];
    tw::setFileDialogAnswerer([file](const tw::FileDialogRequest&) {
      tw::FileDialogAnswer a;
      a.fOk = true;
      a.files = {file};
      return a;
    });
    auto t0 = std::chrono::steady_clock::now();
    OpenFile(hwndMain, CMD_NEWSONG);
    Pump();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    tw::setFileDialogAnswerer({});
    QUEUE_STATE qs;
    QueryQueueState(&qs);
    if (qs.lQueSize != n) fprintf(stderr, "queued %ld of %d\n", long(qs.lQueSize), n);
    HandleCmd(hwndMain, MPVOID, CMD_STOP);  // stopped, then emptied
    HandleCmd(hwndMain, MPVOID, CMD_STOP);
    Pump();
    return s;
  }
};

Fixture& fx() {
  static Fixture f;
  return f;
}

void BM_OpenSongList(benchmark::State& state) {
  Fixture& f = fx();
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double s = f.Load(n);
    state.SetIterationTime(s);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OpenSongList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The three sizes in one run, medians of five, and the growth from the
// smallest to the largest.
void BM_OpenSongListGrowth(benchmark::State& state) {
  Fixture& f = fx();
  for (auto _ : state) {
    double med[3];
    int sizes[3] = {1000, 10000, 100000};
    for (int k = 0; k < 3; k++) {
      double t[5];
      for (double& x : t) x = f.Load(sizes[k]);
      std::sort(t, t + 5);
      med[k] = t[2];
    }
    state.counters["ms_1k"] = med[0] * 1e3;
    state.counters["ms_10k"] = med[1] * 1e3;
    state.counters["ms_100k"] = med[2] * 1e3;
    state.counters["growth"] = (med[2] / 100000) / (med[0] / 1000);
    state.counters["target_100k_ms"] = 1000;
  }
}
BENCHMARK(BM_OpenSongListGrowth)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
