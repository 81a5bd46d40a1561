// The queue view's cost on the Qt backend (offscreen): opening it over a
// long queue until its first picture is made, against an empty queue; and
// 1,000 appends with the view open, against the same appends with it closed
// (the difference is the view's share; it must not grow with the queue).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>
#include <cstdlib>
#include <string>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "display/queview.h"
#include "platform/qt/qtwin.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/settings.h"

namespace {

void FreeStart(ULONG_PTR p) {
  FreeSessionStart(reinterpret_cast<SESSION_START*>(p));
}

struct Panel {
  HWND hwnd = 0;
  Panel() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, INFOZONE_CLASS, fnInfoZone, CS_SIZEREDRAW, 0);
    SetDefaultOptions();
    GenOptions.fAutoPlay = FALSE;
    pfnPlayerThread = FreeStart;
    hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnTunewell, 0, DLG_TUNEWELL, nullptr);
    SharedHwnd = &hwnd;
  }
  void Fill(int n, const char* prefix) const {
    for (int i = 0; i < n; ++i) {
      std::string s = std::string("\"C:\\music\\") + prefix + std::to_string(i) + ".mp3";
      HandleCmd(hwnd, MPFROMP(s.c_str()), CMD_APPEND);
    }
  }
  void Empty() const {
    HandleCmd(hwnd, MPVOID, CMD_STOP);
    HandleCmd(hwnd, MPVOID, CMD_STOP);
  }
  // View Queue, then the toolkit's work until the list has its first picture.
  void Open() const {
    WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDB_VIEWQUEUE), 0);
    QCoreApplication::processEvents();
    QTreeView* tree = tw::qt::WidgetOf(hwndQueView)->findChild<QTreeView*>();
    benchmark::DoNotOptimize(tree->viewport()->grab());
  }
  void Close() const {
    if (hwndQueView) WinSendMsg(hwndQueView, WM_CLOSE, 0, 0);
    QCoreApplication::processEvents();
  }
};

Panel& ThePanel() {
  static Panel p;
  return p;
}

// Arg: songs queued.
void BM_OpenView(benchmark::State& state) {
  Panel& p = ThePanel();
  p.Fill(static_cast<int>(state.range(0)), "s");
  for (auto _ : state) {
    p.Open();
    state.PauseTiming();
    p.Close();
    state.ResumeTiming();
  }
  p.Empty();
}
BENCHMARK(BM_OpenView)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Args: songs queued before, view open (1) or closed (0). The time is for
// 1,000 appends.
void BM_Append1000(benchmark::State& state) {
  Panel& p = ThePanel();
  p.Fill(static_cast<int>(state.range(0)), "s");
  if (state.range(1)) p.Open();
  for (auto _ : state) {
    p.Fill(1000, "a");
    QCoreApplication::processEvents();
    state.PauseTiming();
    // Back to the queue the round started with: the appended songs go.
    for (int i = 0; i < 1000; ++i) {
      LIST_DATA* pLast = rootSong;
      while (pLast && pLast->Next) pLast = pLast->Next;
      HandleCmd(p.hwnd, MPFROMP(pLast), CMD_REMOVE);
    }
    state.ResumeTiming();
  }
  p.Close();
  p.Empty();
}
BENCHMARK(BM_Append1000)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
