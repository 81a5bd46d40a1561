// The queue controller on a large queue: appending 10,000 songs (every
// append walks the list, which keeps no tail) and stepping Next through them,
// stopped (the info zone is told) and playing (a player thread per song).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/tunewell.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/settings.h"

namespace {

constexpr int kSongs = 10000;

MRESULT EXPENTRY fnQuiet(HWND, ULONG, MPARAM, MPARAM) { return 0; }
void FreeStart(ULONG_PTR p) { free(reinterpret_cast<void*>(p)); }

HWND hwndMain = 0;

struct Pm {
  Pm() {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "TWBenchQuiet", fnQuiet, 0, 0);
    hwndMain = WinCreateWindow(HWND_OBJECT, "TWBenchQuiet", "", 0, 0, 0, 10, 10, 0, HWND_TOP,
                               8000, nullptr, nullptr);
    WinCreateWindow(hwndMain, "TWBenchQuiet", "", 0, 0, 0, 10, 10, hwndMain, HWND_TOP,
                    ID_INFOZONE, nullptr, nullptr);
    SharedHwnd = &hwndMain;
    pfnPlayerThread = FreeStart;
    GenOptions.fAutoPlay = 0;
    GenOptions.fAutoClearQue = 0;
    for (int i = 0; i < kSongs; i++)
      files.push_back("\"C:\\music\\album " + std::to_string(i / 12) + "\\" + std::to_string(i) + ".mp3");
  }
  HAB hab;
  HMQ hmq;
  std::vector<std::string> files;
};

Pm& pm() {
  static Pm p;
  return p;
}

void Empty() {
  HandleCmd(hwndMain, MPVOID, CMD_STOP);
  HandleCmd(hwndMain, MPVOID, CMD_STOP);
}

void Fill() {
  for (const std::string& f : pm().files) HandleCmd(hwndMain, MPFROMP(f.c_str()), CMD_NEWSONG);
}

void BM_Append10000(benchmark::State& state) {
  pm();
  for (auto _ : state) {
    Fill();
    state.PauseTiming();
    Empty();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_Append10000)->Unit(benchmark::kMillisecond);

void BM_NextStopped10000(benchmark::State& state) {
  pm();
  Fill();
  for (auto _ : state) {
    for (int i = 1; i < kSongs; i++) HandleCmd(hwndMain, MPVOID, CMD_NEXT);
    state.PauseTiming();
    for (int i = 1; i < kSongs; i++) HandleCmd(hwndMain, MPVOID, CMD_PREVIOUS);
    state.ResumeTiming();
  }
  Empty();
  state.SetItemsProcessed(state.iterations() * (kSongs - 1));
}
BENCHMARK(BM_NextStopped10000)->Unit(benchmark::kMillisecond);

// Next, then the end notice of the stopped session, which starts the next song.
void BM_NextPlaying10000(benchmark::State& state) {
  pm();
  Fill();
  for (auto _ : state) {
    HandleCmd(hwndMain, MPVOID, CMD_PLAY);
    for (int i = 1; i < kSongs; i++) {
      HandleCmd(hwndMain, MPVOID, CMD_NEXT);
      QUEUE_STATE s;
      QueryQueueState(&s);
      HandleCmd(hwndMain, MPFROMLONG(s.ulTicket), CMD_ENDED);
    }
    state.PauseTiming();
    HandleCmd(hwndMain, MPVOID, CMD_STOP);  // back to the first song, stopped
    HandleCmd(hwndMain, MPFROMLONG(0), CMD_PLAYNOW);
    HandleCmd(hwndMain, MPVOID, CMD_STOP);
    state.ResumeTiming();
  }
  Empty();
  state.SetItemsProcessed(state.iterations() * (kSongs - 1));
}
BENCHMARK(BM_NextPlaying10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
