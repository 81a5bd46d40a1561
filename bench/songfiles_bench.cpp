// Loading a song list of 10,000 entries into the queue with LoadTWL: text-mode
// reading, one controller append per entry, and, for comparison, reading
// the same file alone. The same for an M3U8 of 10,000 entries and a folder
// of 10,000 songs, against the bare walk of the folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/quiet_queue.h"
#include "platform/dos/paths.h"
#include "platform/pmcrt.h"
#include "settings/playlists.h"
#include "settings/songfiles.h"

namespace {

constexpr int kSongs = 10000;

// Builds all input files once, in the constructor, and removes them when the static object in fx()
// is destroyed at program exit.
struct Fixture : twbench::QuietQueue {
  Fixture() {
    GenOptions.fNewAction = 1;
    char szTmpl[] = "/tmp/tw-bench-XXXXXX.twl";
    // The 4 is the length of the ".twl" suffix, which mkstemps leaves in place while it fills in
    // the X's.
    int fd = mkstemps(szTmpl, 4);
    close(fd);
    strHost = szTmpl;
    // Queue names carry a leading quote, so code that opens the file itself passes c_str() + 1.
    strFile = "\"" + tw::dos::HostToDrive(strHost);
    FILE* f = twfopen(strFile.c_str() + 1, "w");
    // These entries are names only; no such songs are created here. Twelve share an album: 0 to 11
    // are in album 0, and 9999 is in album 833.
    for (int i = 0; i < kSongs; i++)
      fprintf(f, "C:\\music\\album %d\\%d - a song with a longer title.mp3\n", i / 12, i);
    fclose(f);

    // The folder and the M3U8 beside it name the same 10,000 songs.
    char szDir[] = "/tmp/tw-bench-XXXXXX";
    strDirHost = mkdtemp(szDir);
    strDir = "\"" + tw::dos::HostToDrive(strDirHost);
    std::filesystem::create_directory(strDirHost + "/songs");
    FILE* m3u = fopen((strDirHost + "/list.m3u8").c_str(), "w");
    fputs("#EXTM3U\n", m3u);
    for (int i = 0; i < kSongs; i++) {
      std::string name = "track " + std::to_string(i) + " - a song with a longer title.mp3";
      // Creates an empty file; only its name matters here.
      fclose(fopen((strDirHost + "/songs/" + name).c_str(), "w"));
      // Two lines per song, with the path relative to the list's own folder.
      fprintf(m3u, "#EXTINF:180,Artist - Title %d\nsongs/%s\n", i, name.c_str());
    }
    fclose(m3u);
    strFolder = strDir + "\\songs";
    strM3U = strDir + "\\list.m3u8";
    player.pszPlayer = const_cast<PSZ>("play");
    player.pszExtentions = const_cast<PSZ>("*.MP3;");
    // Points at a member, not a local, so it stays valid as long as the fixture does.
    PlayersInfo = &player;
  }
  ~Fixture() {
    unlink(strHost.c_str());
    std::filesystem::remove_all(strDirHost);
  }
  // The names with Host in them are host paths; the others are drive paths with the leading quote.
  std::string strHost, strFile, strDirHost, strDir, strFolder, strM3U;
  PROG_DATA player{};
};

Fixture& fx() {
  static Fixture f;
  return f;
}

void Empty() {
  fx().Empty();
}

void BM_LoadTWL10000(benchmark::State& state) {
  // Called ahead of the loop so that building the fixture is not timed.
  Fixture& f = fx();
  for (auto _ : state) {
    LoadTWL(f.hwndMain, f.strFile.c_str(), 0);
    state.PauseTiming();
    QUEUE_STATE qs;
    QueryQueueState(&qs);
    // Relies on the queue being emptied after each round; otherwise the second round would count
    // 20,000. The check and the emptying are both outside the timing.
    if (qs.lQueSize != kSongs) state.SkipWithError("not every entry was queued");
    Empty();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_LoadTWL10000)->Unit(benchmark::kMillisecond);

void BM_ReadTextLines10000(benchmark::State& state) {
  Fixture& f = fx();
  for (auto _ : state) {
    // The longest line is under 60 characters, so each fgets call reads one whole line.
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

// Queues a list or a folder and checks that every song arrived.
void QueueAll(benchmark::State& state, const std::string& strFile) {
  // The size must match exactly: the M3U8 has 20,001 lines, but its # lines must not become songs.
  Fixture& f = fx();
  for (auto _ : state) {
    QueueFile(f.hwndMain, strFile.c_str(), 0);
    state.PauseTiming();
    QUEUE_STATE qs;
    QueryQueueState(&qs);
    if (qs.lQueSize != kSongs) state.SkipWithError("not every song was queued");
    Empty();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}

void BM_LoadM3U8_10000(benchmark::State& state) {
  QueueAll(state, fx().strM3U);
}
BENCHMARK(BM_LoadM3U8_10000)->Unit(benchmark::kMillisecond);

void BM_QueueFolder10000(benchmark::State& state) {
  QueueAll(state, fx().strFolder);
}
BENCHMARK(BM_QueueFolder10000)->Unit(benchmark::kMillisecond);

LONG Order(PCSZ a, PCSZ b) {
  return NaturalCompare(a, b);
}
// pv is the address of the caller's counter.
BOOL Count(PCSZ, PVOID pv) {
  ++*static_cast<int*>(pv);
  return TRUE;
}

// The baseline for BM_QueueFolder10000: it walks the same folder but only counts the files, so the
// difference between the two is the cost of queueing.
void BM_WalkFolder10000(benchmark::State& state) {
  Fixture& f = fx();
  for (auto _ : state) {
    int n = 0;
    twwalktree(f.strFolder.c_str() + 1, Order, Count, &n);
    if (n != kSongs) state.SkipWithError("not every file was found");
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_WalkFolder10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
