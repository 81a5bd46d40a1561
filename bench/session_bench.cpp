// The gap between one player's exit and the next player's start, over a
// queue of 200 players that exit at once: through the real controller, the
// message loop and the runner, and beside it for a plain loop that starts the
// same player one after another. The player is this program itself
// (--tw-player LOG): it logs its start and exit times (CLOCK_MONOTONIC) and
// ends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tunewell.h"
#include "bench/benchutil.h"
#include "platform/core/backend.h"
#include "platform/dos/paths.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/settings.h"

extern char** environ;

namespace {

constexpr int kPlayers = 200;

// CLOCK_MONOTONIC runs on one system-wide clock, so a start time logged by one process can be
// compared with the exit time logged by another.
long long NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Logs one line, "start exit", in nanoseconds. The exit time has to be read before the line is
// written, so the write, the close and the end of the process all count towards the gap that
// follows.
int PlayerMain(const char* log) {
  long long t0 = NowNs();
  char line[64];
  int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  long long t1 = NowNs();
  int n = snprintf(line, sizeof line, "%lld %lld\n", t0, t1);
  if (fd < 0 || write(fd, line, static_cast<size_t>(n)) != n) return 1;
  close(fd);
  return 0;
}

// Median gap (microseconds) between a run's exit and the next run's start.
double MedianGapUs(const std::string& log) {
  // Pairs each run's start with the exit on the line before. Lines "1000 5000" and "905000 909000"
  // give (905000 - 5000) / 1000 = 900 microseconds. 200 runs give 199 gaps, and index 99 is the
  // exact middle. A log with fewer than two runs gives 0.
  std::ifstream in(log);
  std::vector<std::pair<long long, long long>> runs;
  long long a, b;
  while (in >> a >> b) runs.emplace_back(a, b);
  std::vector<double> gaps;
  for (size_t i = 1; i < runs.size(); i++)
    gaps.push_back((runs[i].first - runs[i - 1].second) / 1e3);
  if (gaps.empty()) return 0;
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
  return gaps[gaps.size() / 2];
}

// Serves both windows of the class, told apart by window id: the info zone answers 0 to
// everything. The main window passes commands and end notices on to HandleCmd, which is how a
// finished session leads to the next song.
MRESULT EXPENTRY fnBenchMain(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (WinQueryWindowUShort(hwnd, QWS_ID) == ID_INFOZONE) return 0;
  if (msg == TWM_HANDLECMD) return HandleCmd(hwnd, mp1, LONGFROMMP(mp2));
  if (msg == TWM_SESSIONEND) return HandleCmd(hwnd, mp1, CMD_ENDED);
  return 0;
}

void BM_ControllerGap(benchmark::State& state) {
  twbench::TempDir tmp;
  if (tmp.path.empty()) {
    state.SkipWithError("no temporary directory");
    return;
  }
  std::string log = tmp.path + "/log";
  std::string exe = twbench::SelfExe();
  HAB habMain = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(habMain, 0);
  WinRegisterClass(habMain, "TWBenchMain", fnBenchMain, 0, 0);
  HWND hwndMain = WinCreateWindow(HWND_OBJECT, "TWBenchMain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1,
                                  nullptr, nullptr);
  WinCreateWindow(hwndMain, "TWBenchMain", "", 0, 0, 0, 0, 0, hwndMain, HWND_TOP, ID_INFOZONE,
                  nullptr, nullptr);
  SetControlWindow(hwndMain);
  // A message box would mean a player failed. It is answered with OK and counted, and the count
  // ends the wait loop below, which could otherwise never reach 200 lines.
  int cBoxes = 0;
  tw::setMessageBoxAnswerer([&](const tw::MessageBoxRequest&) {
    cBoxes++;
    return ULONG(MBID_OK);
  });
  GenOptions.fAutoPlay = 1;
  GenOptions.fNewAction = 1;
  GenOptions.fQueueLooping = 0;
  GenOptions.fAutoClearQue = 0;
  // The record lives on the stack and points into the strings name and dir, so PlayersInfo must be
  // reset before this function returns.
  PROG_DATA player = {};
  std::string dir = tw::dos::HostToDrive(std::filesystem::path(exe).parent_path().string());
  std::string name = std::filesystem::path(exe).filename().string();
  player.pszPlayer = name.data();
  player.pszPath = dir.data();
  // "%f" goes in as an argument, so snprintf copies it as text and szParams ends up as
  // "--tw-player %f".
  snprintf(player.szParams, sizeof player.szParams, "--tw-player %s", "%f");
  player.fStrMin = 1;
  player.pszExtentions = const_cast<PSZ>("*.TWB;");
  PlayersInfo = &player;
  { std::ofstream(log.c_str()); }
  // The song is the log itself: the player appends to the file it is given.
  std::string song = log + ".twb";
  // The new name ends in .twb to match the player's "*.TWB;" pattern.
  std::filesystem::rename(log, song);
  std::string file = "\"" + tw::dos::HostToDrive(song);
  for (auto _ : state) {
    // Lines left from an earlier round would satisfy the line count too soon.
    std::filesystem::resize_file(song, 0);
    for (int i = 0; i < kPlayers; i++)
      WinSendMsg(hwndMain, TWM_HANDLECMD, MPFROMP(file.c_str()), MPFROMLONG(CMD_APPEND));
    QMSG qmsg;
    QUEUE_STATE qs;
    // Both conditions are needed: the last line is written before its player has exited and been
    // reported, and a stopped queue alone does not show that all 200 ran.
    do {
      if (WinGetMsg(habMain, &qmsg, 0, 0, 0)) WinDispatchMsg(habMain, &qmsg);
      QueryQueueState(&qs);
    } while (!(twbench::LineCount(song) == kPlayers && qs.Status == QS_STOPPED) && cBoxes == 0);
    state.counters["median_gap_us"] = MedianGapUs(song);
    HandleCmd(hwndMain, MPVOID, CMD_STOP);  // stopped: empties the queue
  }
  if (cBoxes) state.SkipWithError("a player could not be started");
  // The answerer holds a reference to the local cBoxes, so it must go before the function returns.
  tw::setMessageBoxAnswerer({});
  PlayersInfo = nullptr;
  WinDestroyWindow(hwndMain);
  WinDestroyMsgQueue(hmq);
  WinTerminate(habMain);
}

void BM_PlainLoopGap(benchmark::State& state) {
  twbench::TempDir tmp;
  if (tmp.path.empty()) {
    state.SkipWithError("no temporary directory");
    return;
  }
  std::string log = tmp.path + "/log";
  std::string exe = twbench::SelfExe();
  for (auto _ : state) {
    { std::ofstream(log.c_str()); }
    for (int i = 0; i < kPlayers; i++) {
      char* argv[] = {exe.data(), const_cast<char*>("--tw-player"), log.data(), nullptr};
      pid_t pid;
      if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) {
        state.SkipWithError("spawn failed");
        return;
      }
      // Waiting here keeps one player alive at a time, so the log lines stay in run order, as
      // MedianGapUs needs.
      waitpid(pid, nullptr, 0);
    }
    state.counters["median_gap_us"] = MedianGapUs(log);
  }
}

// One iteration already yields 199 gaps. The result is the median_gap_us counter; the reported
// time covers the whole run.
BENCHMARK(BM_ControllerGap)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopGap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Checked before the benchmark library starts, since any work done ahead of PlayerMain's first
  // clock reading would lengthen the gap.
  if (argc >= 3 && strcmp(argv[1], "--tw-player") == 0) return PlayerMain(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
