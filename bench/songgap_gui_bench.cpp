// The gap between one player's exit and the next player's start, 200 songs,
// through the real program on a private X server, beside a plain C loop that
// starts the same player with posix_spawn and waits for it, 200 times.
//
// The player (tw_gap_player, C) appends its start and exit times
// (CLOCK_MONOTONIC) to the file named by TW_GAP_LOG and exits at once. The
// program runs with its own HOME, XDG_RUNTIME_DIR and profile, which binds
// the player to *.GAP; a song list of 200 songs on its command line plays
// through. gap[i] = start[i+1] - exit[i]. Rounds of the two alternate
// (TW_BENCH_ROUNDS, 5 by default); the figures are the medians of the
// rounds' median gaps.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchutil.h"
#include "bench/xvfb.h"
#include "platform/dos/paths.h"
#include "platform/pmprf.h"
#include "settings/profile.h"
#include "settings/settings.h"

namespace {

using twbench::LineCount;
using twbench::Median;

constexpr int kSongs = 200;
namespace fs = std::filesystem;

// The gaps (microseconds) of the first kSongs runs in the log; empty when
// fewer ran.
std::vector<double> Gaps(const std::string& log) {
  std::ifstream in(log);
  std::vector<std::pair<long long, long long>> runs;
  long long a, b;
  while (runs.size() < kSongs && in >> a >> b) runs.emplace_back(a, b);
  if (runs.size() < kSongs) return {};
  std::vector<double> gaps;
  for (size_t i = 1; i < runs.size(); i++)
    gaps.push_back(static_cast<double>(runs[i].first - runs[i - 1].second) / 1e3);
  return gaps;
}

// Tunewell.INI in run/: auto play, queue new songs, the player bound to
// *.GAP in its build directory. The file must be there beforehand: a
// profile in the current directory is used in place of the user's.
bool WriteProfile(const std::string& run) {
  std::string cwd = fs::current_path().string();
  { std::ofstream((run + "/Tunewell.INI").c_str()); }
  if (chdir(run.c_str()) != 0) return false;
  SetDefaultOptions();
  GenOptions.fAutoPlay = 1;
  GenOptions.fNewAction = 1;
  auto* p = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
  fs::path player(TW_GAP_PLAYER_PATH);
  SetOptionString(&p->pszPlayer, player.filename().string().c_str());
  SetOptionString(&p->pszPath, tw::dos::HostToDrive(player.parent_path().string()).c_str());
  snprintf(p->szParams, sizeof p->szParams, "%%f");
  p->fStrMin = 1;
  SetOptionString(&p->pszExtentions, "*.GAP;");
  PlayersInfo = p;
  hINIFile = PrfOpenProfile(NULLHANDLE, "Tunewell.INI");
  bool ok = hINIFile != NULLHANDLE;
  if (ok) {
    SaveINI();
    PrfCloseProfile(hINIFile);
  }
  hINIFile = NULLHANDLE;
  FreePlayers();
  SetDefaultOptions();
  return chdir(cwd.c_str()) == 0 && ok;
}

// A temp directory with home/, xdg/, run/ (the profile) and songs/ (the
// songs and their list, songs/all.twl). This process takes the run's
// environment (its children inherit it), so nothing reaches the user's
// home.
struct Setup {
  twbench::TempDir tmp{"tw-gap"};
  std::string log, list;
  bool ok = false;
  explicit Setup(int display) {
    if (tmp.path.empty()) return;
    Environ(display);
    for (const char* d : {"home", "run", "songs"}) fs::create_directories(tmp.path + "/" + d);
    mkdir((tmp.path + "/xdg").c_str(), 0700);
    list = tmp.path + "/songs/all.twl";
    std::ofstream out(list, std::ios::binary);
    for (int i = 0; i < kSongs; i++) {
      std::string song = tmp.path + "/songs/" + std::to_string(i) + ".gap";
      std::ofstream(song.c_str());
      out << tw::dos::HostToDrive(song) << "\r\n";
    }
    ok = out.good() && WriteProfile(tmp.path + "/run");
  }
  // The environment of both runs: the same log, home and runtime directory.
  void Environ(int display) {
    log = tmp.path + "/log";
    setenv("HOME", (tmp.path + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmp.path + "/home/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (tmp.path + "/xdg").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + tmp.path + "/no-bus").c_str(), 1);
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("TW_GAP_LOG", log.c_str(), 1);
    unsetenv("TW_TRACE");
  }
};

pid_t Start(const std::string& dir, std::vector<std::string> argv) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int devnull = open("/dev/null", O_RDWR);
  dup2(devnull, 0);
  dup2(devnull, 1);
  dup2(devnull, 2);
  if (chdir(dir.c_str()) != 0) _exit(127);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// One run of the real program: its median gap, or a negative number when
// the songs did not all play within a minute.
double RunProgram(int display) {
  Setup s(display);
  if (!s.ok) return -1;
  pid_t pid = Start(s.tmp.path + "/run", {TW_PROGRAM_PATH, s.list});
  if (pid < 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool alive = true;
  while (LineCount(s.log) < kSongs && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      alive = false;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (alive) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::vector<double> gaps = Gaps(s.log);
  return gaps.empty() ? -1 : Median(gaps);
}

// One run of the plain loop: its median gap, or a negative number.
double RunLoop(int display) {
  Setup s(display);
  if (!s.ok) return -1;
  pid_t pid = Start(s.tmp.path + "/run",
                    {TW_GAP_LOOP_PATH, std::to_string(kSongs), TW_GAP_PLAYER_PATH, s.list});
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status))
    return -1;
  std::vector<double> gaps = Gaps(s.log);
  return gaps.empty() ? -1 : Median(gaps);
}

void BM_SongGap(benchmark::State& state) {
  int rounds = 5;
  if (const char* r = getenv("TW_BENCH_ROUNDS")) rounds = std::max(1, atoi(r));
  for (auto _ : state) {
    twbench::Xvfb x;
    if (x.display < 0) {
      state.SkipWithError("no Xvfb");
      return;
    }
    std::vector<double> program, loop;
    for (int i = 0; i < rounds; i++) {
      double p = RunProgram(x.display), l = RunLoop(x.display);
      if (p < 0 || l < 0) {
        state.SkipWithError(p < 0 ? "the program did not play every song" : "the loop failed");
        return;
      }
      program.push_back(p);
      loop.push_back(l);
    }
    double load = 0;
    if (FILE* f = fopen("/proc/loadavg", "r")) {
      if (fscanf(f, "%lf", &load) != 1) load = 0;
      fclose(f);
    }
    state.counters["rounds"] = rounds;
    state.counters["tunewell_gap_us"] = Median(program);
    state.counters["loop_gap_us"] = Median(loop);
    state.counters["ratio"] = Median(program) / Median(loop);
    state.counters["load1"] = load;
  }
}
BENCHMARK(BM_SongGap)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
