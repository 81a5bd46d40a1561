// Hand-off: from a second copy's start to its file being queued in the
// running copy, with real processes. Both copies are the entry probe (the
// program's real main, offscreen), which reports every queue controller call
// on stderr; the running copy's stderr comes here through a pipe, and the
// time ends when its line for the second copy's file arrives. The median and
// the 90th percentile of the samples are reported as counters, with the
// median time until the second copy has ended, and that time over the whole
// run of a do-nothing program linked against the same libraries.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os2.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string ProbePath() {
  if (const char* p = std::getenv("TW_ENTRY_PROBE")) return p;
#ifdef TW_ENTRY_PROBE_PATH
  return TW_ENTRY_PROBE_PATH;
#else
  return "";
#endif
}

std::string NoopPath() {
#ifdef TW_NOOP_PROBE_PATH
  return TW_NOOP_PROBE_PATH;
#else
  return "";
#endif
}

// What the probe reports on stderr when it loads a dialog ("[probe] dlg 100").
const char* const kDialogLine = "[probe] dlg ";

// Starts the probe in dir with stderr on errFd (-1: nowhere).
pid_t Spawn(const std::string& probe, const std::vector<std::string>& args, const std::string& dir,
            int errFd) {
  std::vector<std::string> argv = {probe};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> a;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  if (errFd >= 0)
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
  else
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, probe.c_str(), &fa, nullptr, a.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// Lines of a pipe, read as they come.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // Waits up to ms for a line that holds part; false on time-out or end.
  bool WaitFor(const std::string& part, int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      size_t nl;
      while ((nl = buf_.find('\n')) != std::string::npos) {
        std::string line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        if (line.find(part) != std::string::npos) return true;
      }
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buf_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  int fd_;
  std::string buf_;
};

bool WaitExit(pid_t pid, int ms, int* code) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (Clock::now() > until) return false;
    usleep(200);
  }
  *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// Closes the running copy as the desktop would, so that it frees its block.
void CloseRunningCopy(HAB hab, pid_t pid) {
  PVOID view = nullptr;
  if (DosGetNamedSharedMem(&view, "\\sharemem\\TW_HWND", PAG_READ) == NO_ERROR) {
    HWND hwnd = *static_cast<volatile HWND*>(view);
    DosFreeMem(view);
    auto until = Clock::now() + std::chrono::seconds(5);
    while (!WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr) && Clock::now() < until) {
      QMSG q;
      while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
      usleep(1000);
    }
  }
  int code;
  if (!WaitExit(pid, 10000, &code)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// One runtime directory and one anchor block for the whole process (the
// layer keeps its endpoint in the directory of the time), so that no other
// copy of the program is seen. Each run of the benchmark gets its own
// working directory below root.
struct Session {
  std::string root;
  HAB hab = 0;
  int runs = 0;
};

Session& TheSession() {
  static Session session = [] {
    Session s;
    char tmpl[] = "/tmp/tw-entry-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return s;
    s.root = tmpl;
    std::string xdg = s.root + "/xdg";
    std::filesystem::create_directories(xdg);
    std::filesystem::permissions(xdg, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    s.hab = WinInitialize(0);
    WinCreateMsgQueue(s.hab, 0);
    return s;
  }();
  // Registered after the session is complete, so it runs before its end.
  static const bool cleanup = !std::atexit([] {
    if (!TheSession().root.empty()) std::filesystem::remove_all(TheSession().root);
  });
  (void)cleanup;
  return session;
}

void BM_SecondCopyToQueuedInFirst(benchmark::State& state) {
  std::string probe = ProbePath();
  if (probe.empty() || access(probe.c_str(), X_OK) != 0) {
    state.SkipWithError("the entry probe is not built (TW_ENTRY_PROBE names it)");
    return;
  }
  Session& session = TheSession();
  if (!session.hab) {
    state.SkipWithError("no runtime directory");
    return;
  }
  std::string run = session.root + "/run-" + std::to_string(session.runs++);
  std::filesystem::create_directories(run);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    state.SkipWithError("pipe");
    return;
  }
  pid_t first = Spawn(probe, {}, run, fds[1]);
  close(fds[1]);
  LineReader lines(fds[0]);
  // Once the running copy loads its window, a first hand-off shows that it
  // has published it too.
  pid_t warm = -1;
  int code = -1;
  if (first > 0 && lines.WaitFor(kDialogLine, 20000)) warm = Spawn(probe, {"warm.mp3"}, run, -1);
  const char* failed = first < 0 || warm < 0                 ? "the running copy did not start"
                       : !lines.WaitFor("\\warm.mp3", 20000) ? "the running copy took no file"
                       : !WaitExit(warm, 10000, &code)       ? "the second copy did not end"
                       : code != 0                           ? "the second copy failed"
                                                             : nullptr;
  if (failed) {
    state.SkipWithError(failed);
  } else {
    std::vector<double> queued, ended, noop;
    std::string noopPath = NoopPath();
    int i = 0;
    for (auto _ : state) {
      // The baseline, measured alike in the same run: the do-nothing program.
      if (!noopPath.empty()) {
        auto n0 = Clock::now();
        pid_t n = Spawn(noopPath, {}, run, -1);
        int nc = -1;
        if (n > 0 && WaitExit(n, 10000, &nc))
          noop.push_back(std::chrono::duration<double>(Clock::now() - n0).count() * 1e3);
      }
      std::string name = "song" + std::to_string(i++) + ".mp3";
      auto t0 = Clock::now();
      pid_t second = Spawn(probe, {name}, run, -1);
      bool got = second > 0 && lines.WaitFor("\\" + name, 10000);
      auto t1 = Clock::now();
      bool done = second > 0 && WaitExit(second, 10000, &code);
      auto t2 = Clock::now();
      if (!got || !done || code != 0) {
        std::string why = !got    ? "not queued: "
                          : !done ? "did not end: "
                                  : "exit code " + std::to_string(code) + ": ";
        state.SkipWithError((why + name).c_str());
        break;
      }
      double q = std::chrono::duration<double>(t1 - t0).count();
      queued.push_back(q * 1e3);
      ended.push_back(std::chrono::duration<double>(t2 - t0).count() * 1e3);
      state.SetIterationTime(q);
    }
    state.counters["queued_median_ms"] = Percentile(queued, 0.5);
    state.counters["queued_p90_ms"] = Percentile(queued, 0.9);
    state.counters["ended_median_ms"] = Percentile(ended, 0.5);
    if (!noop.empty()) {
      state.counters["noop_median_ms"] = Percentile(noop, 0.5);
      state.counters["ended_ratio"] = Percentile(ended, 0.5) / Percentile(noop, 0.5);
      state.counters["target_ratio"] = 1.3;
    }
  }
  if (warm > 0 && code < 0) {
    kill(warm, SIGKILL);
    waitpid(warm, nullptr, 0);
  }
  if (first > 0) CloseRunningCopy(session.hab, first);
  close(fds[0]);
}

BENCHMARK(BM_SecondCopyToQueuedInFirst)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
