// Start-up: from starting a process to the control window's first paint,
// beside a minimal Qt program that opens one window, measured alike. The
// benchmark starts itself as the child in either role; the child reports
// its first paint through a pipe and ends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstring>
#include <string>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "resources/ids.h"
#include "settings/settings.h"

namespace {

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

class PaintReporter : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { ReportPaint(); }
};

int RunMinimalQt(int argc, char** argv) {
  QApplication app(argc, argv);
  PaintReporter w;
  w.resize(326, 110);
  w.show();
  return app.exec();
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

}  // namespace

int main(int argc, char** argv) {
  g_self = "/proc/self/exe";
  static char exe[4096];
  ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (len > 0) {
    exe[len] = 0;
    g_self = exe;
  }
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
