// The queue controller on a large queue: appending 10,000 songs (every
// append goes straight to the tail) and stepping Next through them,
// stopped (the info zone is told) and playing (a player thread per song).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/quiet_queue.h"

namespace {

constexpr int kSongs = 10000;

struct Pm : twbench::QuietQueue {
  Pm() {
    GenOptions.fAutoClearQue = 0;
    for (int i = 0; i < kSongs; i++)
      files.push_back("\"C:\\music\\album " + std::to_string(i / 12) + "\\" + std::to_string(i) +
                      ".mp3");
  }
  std::vector<std::string> files;
};

Pm& pm() {
  static Pm p;
  return p;
}

void Empty() {
  pm().Empty();
}

void Fill() {
  for (const std::string& f : pm().files) HandleCmd(pm().hwndMain, MPFROMP(f.c_str()), CMD_NEWSONG);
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
    for (int i = 1; i < kSongs; i++) HandleCmd(pm().hwndMain, MPVOID, CMD_NEXT);
    state.PauseTiming();
    for (int i = 1; i < kSongs; i++) HandleCmd(pm().hwndMain, MPVOID, CMD_PREVIOUS);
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
    HandleCmd(pm().hwndMain, MPVOID, CMD_PLAY);
    for (int i = 1; i < kSongs; i++) {
      HandleCmd(pm().hwndMain, MPVOID, CMD_NEXT);
      QUEUE_STATE s;
      QueryQueueState(&s);
      HandleCmd(pm().hwndMain, MPFROMLONG(s.ulTicket), CMD_ENDED);
    }
    state.PauseTiming();
    HandleCmd(pm().hwndMain, MPVOID, CMD_STOP);  // back to the first song, stopped
    HandleCmd(pm().hwndMain, MPFROMLONG(0), CMD_PLAYNOW);
    HandleCmd(pm().hwndMain, MPVOID, CMD_STOP);
    state.ResumeTiming();
  }
  Empty();
  state.SetItemsProcessed(state.iterations() * (kSongs - 1));
}
BENCHMARK(BM_NextPlaying10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
