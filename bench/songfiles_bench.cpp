// Loading a song list of 10,000 entries into the queue with LoadTWL: text-mode
// reading, one controller append per entry (each walks the list), and, for
// comparison, reading the same file alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/quiet_queue.h"
#include "platform/dos/paths.h"
#include "platform/pmcrt.h"
#include "settings/songfiles.h"

namespace {

constexpr int kSongs = 10000;

struct Fixture : twbench::QuietQueue {
  Fixture() {
    GenOptions.fNewAction = 1;
    char szTmpl[] = "/tmp/tw-bench-XXXXXX.twl";
    int fd = mkstemps(szTmpl, 4);
    close(fd);
    strHost = szTmpl;
    strFile = "\"" + tw::dos::HostToDrive(strHost);
    FILE* f = twfopen(strFile.c_str() + 1, "w");
    for (int i = 0; i < kSongs; i++)
      fprintf(f, "C:\\music\\album %d\\%d - a song with a longer title.mp3\n", i / 12, i);
    fclose(f);
  }
  ~Fixture() { unlink(strHost.c_str()); }
  std::string strHost, strFile;
};

Fixture& fx() {
  static Fixture f;
  return f;
}

void Empty() {
  fx().Empty();
}

void BM_LoadTWL10000(benchmark::State& state) {
  Fixture& f = fx();
  for (auto _ : state) {
    LoadTWL(f.hwndMain, f.strFile.c_str(), 0);
    state.PauseTiming();
    QUEUE_STATE qs;
    QueryQueueState(&qs);
    if (qs.sQueSize != kSongs) state.SkipWithError("not every entry was queued");
    Empty();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_LoadTWL10000)->Unit(benchmark::kMillisecond);

void BM_ReadTextLines10000(benchmark::State& state) {
  Fixture& f = fx();
  for (auto _ : state) {
    char szLine[400];
    int n = 0;
    FILE* h = twfopen(f.strFile.c_str() + 1, "r");
    while (fgets(szLine, sizeof szLine, h)) n++;
    fclose(h);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_ReadTextLines10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
