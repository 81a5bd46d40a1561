// SaveINI with 20 players (into a new profile, with one changed option, and
// with nothing changed) and LoadINI of the result, in a scratch directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/os2.h"
#include "settings/profile.h"
#include "settings/settings.h"

namespace {

// Makes a fresh temporary directory the working directory for the life of the object. The profile
// is opened by a relative name, so a Scratch must exist before any profile call.
struct Scratch {
  Scratch() {
    char tmpl[] = "/tmp/tw-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  ~Scratch() {
    // Step out first: relative paths would otherwise still resolve inside the directory being
    // deleted.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir, old;
};

// Builds the list in order through a pointer to the link to fill: first PlayersInfo, then the next
// field of each new node. calloc leaves the last next null, which ends the list.
void MakePlayers(int count) {
  PROG_DATA** pp = &PlayersInfo;
  for (int i = 1; i <= count; ++i) {
    auto* p = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
    SetOptionString(&p->pszPlayer, ("player" + std::to_string(i) + ".exe").c_str());
    SetOptionString(&p->pszPath, ("C:\\usr\\local\\players\\" + std::to_string(i)).c_str());
    strcpy(p->szParams, "-q \"%f\"");
    p->fStrMin = 1;
    SetOptionString(&p->pszExtentions, "*.MP3;*.MP2;*.OGG;*.FLAC;*.WAV;");
    *pp = p;
    pp = &p->next;
  }
}

// Clears the handle along with closing it, so that no later call uses a closed profile.
void Reset() {
  PrfCloseProfile(hINIFile);
  hINIFile = NULLHANDLE;
}

void BM_SaveINI_20Players_NewFile(benchmark::State& state) {
  Scratch s;
  LoadINI(NULLHANDLE);
  MakePlayers(20);
  for (auto _ : state) {
    // Only SaveINI is timed; deleting and reopening the file happen with the clock paused.
    state.PauseTiming();
    Reset();
    std::filesystem::remove("Tunewell.INI");
    hINIFile = PrfOpenProfile(0, "Tunewell.INI");
    state.ResumeTiming();
    SaveINI();
  }
  Reset();
}
BENCHMARK(BM_SaveINI_20Players_NewFile)->Unit(benchmark::kMillisecond);

void BM_SaveINI_20Players_OneChange(benchmark::State& state) {
  Scratch s;
  LoadINI(NULLHANDLE);
  MakePlayers(20);
  SaveINI();
  for (auto _ : state) {
    // The flip makes the option differ from the value saved just before, on every pass.
    GenOptions.fMiniView ^= 1;  // what the mini-view switch saves
    SaveINI();
  }
  Reset();
}
BENCHMARK(BM_SaveINI_20Players_OneChange)->Unit(benchmark::kMicrosecond);

void BM_SaveINI_20Players_Unchanged(benchmark::State& state) {
  Scratch s;
  LoadINI(NULLHANDLE);
  MakePlayers(20);
  // This untimed save stores everything, leaving the timed ones no changes.
  SaveINI();
  for (auto _ : state) SaveINI();
  Reset();
}
BENCHMARK(BM_SaveINI_20Players_Unchanged)->Unit(benchmark::kMicrosecond);

void BM_LoadINI_20Players(benchmark::State& state) {
  Scratch s;
  LoadINI(NULLHANDLE);
  MakePlayers(20);
  SaveINI();
  Reset();
  for (auto _ : state) LoadINI(NULLHANDLE);
  Reset();
}
BENCHMARK(BM_LoadINI_20Players)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
