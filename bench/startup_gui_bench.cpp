// Start-up: from starting a process to the control window's first paint,
// beside a minimal Qt Widgets window that draws one line of text, measured
// alike, in two ways.
// - Offscreen, in one binary: the benchmark starts itself as the child in
//   either role (the control window as a test loads it, or the minimal
//   window); the child reports its first paint through a pipe and ends.
// - On a private Xvfb, as a user starts it: the real program (with its
//   profile, its search for players, its session bus) and a separate minimal
//   program, each a process of its own, interleaved in rounds. The first
//   paint is the first drawing the X server sees in the new window (the
//   DAMAGE extension on the root window), so neither program is changed to
//   report it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/tunewell.h"
#include "bench/benchutil.h"
#include "bench/one_line_window.h"
#include "bench/xvfb.h"
#include "display/infozone.h"
#include "resources/ids.h"
#include "settings/settings.h"

extern char** environ;

namespace {

using twbench::Median;

int g_reportFd = -1;
const char* g_self = nullptr;

void ReportPaint() {
  char c = 'p';
  if (write(g_reportFd, &c, 1) < 0) {
  }
  _exit(0);
}

PFNWP g_dlgProc = nullptr;
MRESULT EXPENTRY FirstPaintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MRESULT r = g_dlgProc(hwnd, msg, mp1, mp2);
  if (msg == WM_PAINT) ReportPaint();
  return r;
}

int RunTunewell() {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, INFOZONE_CLASS, fnInfoZone, CS_SIZEREDRAW, 0);
  SetDefaultOptions();
  swpWinPos.x = 100;
  swpWinPos.y = 300;
  HWND hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnTunewell, 0, DLG_TUNEWELL, nullptr);
  g_dlgProc = WinSubclassWindow(hwnd, FirstPaintProc);
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  return 1;
}

int RunMinimalQt(int argc, char** argv) {
  return twbench::RunOneLineWindow(argc, argv, ReportPaint);
}

// Starts the child in a role and waits for its first paint.
void StartToFirstPaint(benchmark::State& state, const char* role) {
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      setenv("QT_QPA_PLATFORM", getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "offscreen",
             1);
      execl(g_self, g_self, "--child", role, fd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c;
    ssize_t n = read(fds[0], &c, 1);
    auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (n != 1) {
      state.SkipWithError("the child never painted");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

void BM_TunewellStartToFirstPaint(benchmark::State& state) {
  StartToFirstPaint(state, "tunewell");
}
void BM_MinimalQtStartToFirstPaint(benchmark::State& state) {
  StartToFirstPaint(state, "qt");
}

BENCHMARK(BM_TunewellStartToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_MinimalQtStartToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// ---- On a private Xvfb, whole processes ----

using Clock = std::chrono::steady_clock;

// The top-level windows being mapped on a display and every drawing on its
// screen, as DAMAGE reports it for the root window: damage is kept per
// screen pixmap, so the root's covers the windows on it.
class ScreenWatch {
 public:
  // Connects to the display; empty when ready, else what failed.
  std::string Open(int display) {
    std::string name = ":" + std::to_string(display);
    c_ = xcb_connect(name.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
      return "cannot connect to the display";
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_damage_id);
    if (!ext || !ext->present) return "no DAMAGE extension on the display";
    damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
    auto* v = xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr);
    if (!v) return "DAMAGE gave no version";
    free(v);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_damage_create(c_, xcb_generate_id(c_), root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // a round trip
    return xcb_connection_has_error(c_) ? "the display closed the connection" : "";
  }
  ~ScreenWatch() {
    if (c_) xcb_disconnect(c_);
  }
  ScreenWatch() = default;
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  // Forgets what was reported so far.
  void Drain() {
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) free(e);
  }

  // Waits until a top-level window is mapped and drawn into; false after ms.
  bool WaitFirstPaint(int ms, Clock::time_point* when) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    bool mapped = false;
    for (;;) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        uint8_t type = e->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && reinterpret_cast<xcb_map_notify_event_t*>(e)->event == root_)
          mapped = true;
        bool painted = mapped && type == damageEvent_;
        free(e);
        if (painted) {
          *when = Clock::now();
          return true;
        }
      }
      if (xcb_connection_has_error(c_)) return false;
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    }
  }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  uint8_t damageEvent_ = 0;
};

// The environment with these variables set (an empty value removes one).
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    std::string key = kv.substr(0, kv.find('='));
    if (std::none_of(set.begin(), set.end(), [&](const auto& s) { return s.first == key; }))
      env.push_back(kv);
  }
  for (const auto& [k, v] : set)
    if (!v.empty()) env.push_back(k + "=" + v);
  return env;
}

pid_t Spawn(const std::vector<std::string>& args, std::vector<std::string> env,
            const std::string& dir, int outFd = -1) {
  std::vector<std::string> argv = args;
  std::vector<char*> a, e;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  for (auto& s : env) e.push_back(s.data());
  e.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (outFd >= 0)
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
  else
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), e.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// Ends a child as the desktop's session would (SIGTERM), then for sure.
void End(pid_t pid) {
  kill(pid, SIGTERM);
  auto until = Clock::now() + std::chrono::seconds(5);
  while (waitpid(pid, nullptr, WNOHANG) != pid) {
    if (Clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    usleep(1000);
  }
}

// A private session bus, as a desktop session has one; ended with the object.
struct SessionBus {
  pid_t pid = -1;
  std::string address;
  explicit SessionBus(const std::string& dir) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1",
                 "--address=unix:path=" + dir + "/bus"},
                Environment({}), dir, fds[1]);
    close(fds[1]);
    char buf[512] = {};
    pollfd p{fds[0], POLLIN, 0};
    if (pid > 0 && poll(&p, 1, 5000) == 1 && read(fds[0], buf, sizeof buf - 1) > 0) {
      address = buf;
      while (!address.empty() && address.back() == '\n') address.pop_back();
    }
    close(fds[0]);
  }
  ~SessionBus() {
    if (pid > 0) End(pid);
  }
};

std::string MakeDir(const std::string& path) {
  std::filesystem::create_directories(path);
  chmod(path.c_str(), 0700);
  return path;
}

// One start of a program on the display to its first paint, in ms (-1: it
// never painted). Each start has a runtime directory of its own, so that no
// copy of the program ever finds another.
double StartOnDisplay(ScreenWatch& watch, const std::string& exe, const std::string& home,
                      const std::string& runtime, int display, const std::string& bus) {
  std::vector<std::string> env =
      Environment({{"DISPLAY", ":" + std::to_string(display)},
                   {"QT_QPA_PLATFORM", "xcb"},
                   {"HOME", home},
                   {"XDG_RUNTIME_DIR", MakeDir(runtime)},
                   {"XDG_CONFIG_HOME", ""},
                   {"DBUS_SESSION_BUS_ADDRESS", bus.empty() ? "disabled:" : bus},
                   {"TW_TRACE", ""}});
  watch.Drain();
  auto t0 = Clock::now();
  pid_t pid = Spawn({exe}, std::move(env), home);
  Clock::time_point t1;
  bool painted = pid > 0 && watch.WaitFirstPaint(10000, &t1);
  if (pid > 0) End(pid);
  std::filesystem::remove_all(runtime);
  return painted ? std::chrono::duration<double, std::milli>(t1 - t0).count() : -1;
}

std::string BuiltPath(const char* env, const char* built) {
  if (const char* p = getenv(env)) return p;
  return built;
}

#ifndef TW_TUNEWELL_PATH
#define TW_TUNEWELL_PATH ""
#endif
#ifndef TW_MINIMAL_WINDOW_PATH
#define TW_MINIMAL_WINDOW_PATH ""
#endif

// Rounds of: the program with its profile in place (a usual start), the
// minimal window, and the program's first start (no profile yet: it looks
// for the players and writes the profile), in an order that turns each
// round. TW_BENCH_STARTUP_ROUNDS sets how many (25).
void BM_StartToFirstPaintOnXvfb(benchmark::State& state) {
  std::string tunewell = BuiltPath("TW_TUNEWELL", TW_TUNEWELL_PATH);
  std::string minimal = BuiltPath("TW_MINIMAL_WINDOW", TW_MINIMAL_WINDOW_PATH);
  if (access(tunewell.c_str(), X_OK) != 0 || access(minimal.c_str(), X_OK) != 0) {
    state.SkipWithError("the program or the minimal window is not built");
    return;
  }
  // On a busy machine a fresh server now and then refuses the first
  // connection: another server is tried then.
  std::unique_ptr<twbench::Xvfb> server;
  std::unique_ptr<ScreenWatch> screen;
  std::string failed;
  for (int attempt = 0; attempt < 3 && !screen; ++attempt) {
    server = std::make_unique<twbench::Xvfb>();
    auto w = std::make_unique<ScreenWatch>();
    failed = server->display < 0 ? "Xvfb did not start" : w->Open(server->display);
    if (failed.empty()) screen = std::move(w);
  }
  if (!screen) {
    state.SkipWithError(failed.c_str());
    return;
  }
  twbench::Xvfb& xvfb = *server;
  ScreenWatch& watch = *screen;
  char tmpl[] = "/tmp/tw-startup-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("mkdtemp");
    return;
  }
  std::string root = tmpl;
  int rounds = getenv("TW_BENCH_STARTUP_ROUNDS") ? atoi(getenv("TW_BENCH_STARTUP_ROUNDS")) : 25;
  std::vector<double> usual, first, bare;
  {
    SessionBus bus(MakeDir(root + "/bus"));
    std::string home = MakeDir(root + "/home");
    int n = 0;
    auto rt = [&] { return root + "/rt" + std::to_string(n++); };
    // Warm the caches, and leave the profile of a first start in home.
    StartOnDisplay(watch, tunewell, home, rt(), xvfb.display, bus.address);
    StartOnDisplay(watch, minimal, home, rt(), xvfb.display, bus.address);
    for (auto _ : state) {
      for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 3; ++k) {
          switch ((r + k) % 3) {
            case 0:
              usual.push_back(
                  StartOnDisplay(watch, tunewell, home, rt(), xvfb.display, bus.address));
              break;
            case 1:
              bare.push_back(StartOnDisplay(watch, minimal, home, rt(), xvfb.display, bus.address));
              break;
            case 2: {
              std::string fresh = root + "/first" + std::to_string(r);
              MakeDir(fresh);
              first.push_back(
                  StartOnDisplay(watch, tunewell, fresh, rt(), xvfb.display, bus.address));
              std::filesystem::remove_all(fresh);
              break;
            }
          }
        }
      }
      for (const auto* v : {&usual, &first, &bare})
        if (std::find(v->begin(), v->end(), -1.0) != v->end()) {
          state.SkipWithError("a start never painted");
          break;
        }
      state.SetIterationTime(Median(usual) / 1e3);
    }
  }
  std::filesystem::remove_all(root);
  state.counters["tunewell_ms"] = Median(usual);
  state.counters["first_start_ms"] = Median(first);
  state.counters["minimal_ms"] = Median(bare);
  state.counters["ratio"] = Median(bare) > 0 ? Median(usual) / Median(bare) : 0;
  state.counters["first_start_ratio"] = Median(bare) > 0 ? Median(first) / Median(bare) : 0;
  state.counters["target_ratio"] = 1.1;
}

BENCHMARK(BM_StartToFirstPaintOnXvfb)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  static const std::string self = twbench::SelfExe();
  g_self = self.c_str();
  if (argc == 4 && strcmp(argv[1], "--child") == 0) {
    g_reportFd = atoi(argv[3]);
    if (strcmp(argv[2], "tunewell") == 0) return RunTunewell();
    return RunMinimalQt(argc, argv);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
