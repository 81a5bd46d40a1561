// Every user action on a long queue, on the Qt backend (offscreen): the real
// control window with its info zone and the queue view open, scrolled to its
// end. Each action is timed from the user's click (or command) until the
// toolkit has done its work and the view has its next picture, at 10,000 and
// 100,000 songs. "growth" is the time per song at 100,000 over the time per
// song at 10,000: 1.0 or less is linear, 10 quadratic. The goal for every
// action is well under 100 ms at 100,000 songs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/tunewell.h"
#include "bench/benchutil.h"
#include "display/infozone.h"
#include "display/queview.h"
#include "platform/core/controls.h"
#include "platform/core/filedlg.h"
#include "platform/dos/paths.h"
#include "platform/qt/qtwin.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/settings.h"
#include "tests/support/dropevents.h"

namespace {

void FreeStart(ULONG_PTR p) {
  FreeSessionStart(reinterpret_cast<SESSION_START*>(p));
}

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Panel {
  HAB hab = 0;
  HWND hwnd = 0;
  long cSongs = -1;  // the queue the view was built over; -1: none
  twbench::TempDir dir{"tw-bench-actions"};

  Panel() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, INFOZONE_CLASS, fnInfoZone, CS_SYNCPAINT, 0);
    SetDefaultOptions();
    GenOptions.fAutoPlay = FALSE;
    GenOptions.fConfirmDel = FALSE;
    GenOptions.fNewAction = 1;
    pfnPlayerThread = FreeStart;
    hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnTunewell, 0, DLG_TUNEWELL, nullptr);
    WinShowWindow(hwnd, TRUE);
    SharedHwnd = &hwnd;
  }

  static std::string Song(long i, const char* prefix = "s") {
    return std::string("\"C:\\music\\album ") + std::to_string(i / 12) + "\\" + prefix +
           std::to_string(i) + " - a song with a longer title.mp3";
  }
  QTreeView* Tree() const { return tw::qt::WidgetOf(hwndQueView)->findChild<QTreeView*>(); }
  QWidget* Top() const { return tw::qt::WidgetOf(WinQueryWindow(hwndQueView, QW_PARENT)); }
  int Rows() const { return Tree()->model()->rowCount(); }

  // The messages posted, the toolkit's work.
  void Pump() const {
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
    QCoreApplication::processEvents();
  }
  // The messages posted, then the view's next picture.
  void Picture() const {
    Pump();
    if (hwndQueView) benchmark::DoNotOptimize(Tree()->viewport()->grab());
  }
  void OpenView() const {
    WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDB_VIEWQUEUE), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    Picture();
  }
  void CloseView() const {
    if (hwndQueView) WinSendMsg(hwndQueView, WM_CLOSE, 0, 0);
    Pump();
  }
  void Empty() const {
    HandleCmd(hwnd, MPVOID, CMD_STOP);
    HandleCmd(hwnd, MPVOID, CMD_STOP);
  }
  // n songs, stopped at the last but one, the view open and scrolled to its end.
  void Reset(long n) {
    CloseView();
    Empty();
    DeleteMarkedFiles();
    for (long i = 0; i < n; ++i) HandleCmd(hwnd, MPFROMP(Song(i).c_str()), CMD_APPEND);
    StopAt(n - 2);
    OpenView();
    Tree()->scrollToBottom();
    Picture();
    cSongs = n;
  }
  void Ensure(long n) {
    if (cSongs != n) Reset(n);
  }
  // The song at index i (from 0) current, stopped.
  void StopAt(long i) const {
    HandleCmd(hwnd, MPFROMLONG(i), CMD_PLAYNOW);
    HandleCmd(hwnd, MPVOID, CMD_STOP);
  }
  void Command(USHORT id) const {
    WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
  }
  QPoint AtRow(int i) const {
    QTreeView* tree = Tree();
    tree->scrollTo(tree->model()->index(i, 0));
    QCoreApplication::processEvents();
    return tree->visualRect(tree->model()->index(i, 0)).center();
  }
  // A right click on row i; the popup menu answers id.
  void Menu(int i, USHORT id) const {
    QTreeView* tree = Tree();
    QPoint vp = AtRow(i);
    tw::core::SetPopupMenuAnswerer([id](const tw::core::PopupMenuRequest&) -> ULONG { return id; });
    QContextMenuEvent e(QContextMenuEvent::Mouse, vp, tree->viewport()->mapToGlobal(vp));
    QApplication::sendEvent(tree->viewport(), &e);
    Pump();
    tw::core::SetPopupMenuAnswerer(nullptr);
  }
  // A left click on row i.
  void Click(int i) const {
    QTreeView* tree = Tree();
    QPoint vp = AtRow(i);
    QPointF g = tree->viewport()->mapToGlobal(QPointF(vp));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(vp), g, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(vp), g, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &release);
  }
  // A file manager drops count files on row i (-1: below the rows).
  void Drop(int i, int count) const {
    QMimeData mime;
    QList<QUrl> urls;
    for (int k = 0; k < count; ++k)
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(
          dir.path + "/dropped " + std::to_string(k) + " - a song with a longer title.mp3")));
    mime.setUrls(urls);
    QTreeView* tree = Tree();
    QPoint vp = i >= 0 ? AtRow(i) : QPoint(10, tree->viewport()->height() - 2);
    if (i < 0) {
      // Empty space below the last row: the view a little shorter than its rows.
      tree->scrollToBottom();
      QCoreApplication::processEvents();
    }
    QPoint pos = tree->viewport()->mapTo(Top(), vp);
    twtest::SendDrop(Top(), pos, &mime);
  }
};

Panel& ThePanel() {
  static Panel p;
  return p;
}

// The figure at 10,000 of each action, for the growth at 100,000.
std::map<std::string, double>& Small() {
  static std::map<std::string, double> m;
  return m;
}

// Runs one action: prepare (not timed), act (timed with the picture that
// follows), undo (not timed); the median of the rounds.
void Run(benchmark::State& state, const std::string& name, const std::function<void(Panel&)>& prep,
         const std::function<void(Panel&)>& act, const std::function<void(Panel&)>& undo = {}) {
  Panel& p = ThePanel();
  long n = static_cast<long>(state.range(0));
  std::vector<double> times;
  for (auto _ : state) {
    p.Ensure(n);
    if (prep) prep(p);
    p.Picture();
    auto t0 = std::chrono::steady_clock::now();
    act(p);
    p.Picture();
    double s = Since(t0);
    state.SetIterationTime(s);
    times.push_back(s);
    if (undo) undo(p);
  }
  double med = twbench::Median(times);
  state.counters["median_ms"] = med * 1e3;
  if (n == 10000) Small()[name] = med;
  if (n == 100000 && Small().count(name) && Small()[name] > 0)
    state.counters["growth"] = (med / 100000) / (Small()[name] / 10000);
}

#define ACTION(NAME, ITER)            \
  BENCHMARK(NAME)                     \
      ->Arg(10000)                    \
      ->Arg(100000)                   \
      ->UseManualTime()               \
      ->Unit(benchmark::kMillisecond) \
      ->Iterations(ITER)

void BM_Next(benchmark::State& state) {
  Run(
      state, "next", nullptr, [](Panel& p) { p.Command(IDB_NEXT); },
      [](Panel& p) { p.Command(IDB_PREVIOUS); });
}
ACTION(BM_Next, 5);

void BM_Previous(benchmark::State& state) {
  Run(
      state, "previous", nullptr, [](Panel& p) { p.Command(IDB_PREVIOUS); },
      [](Panel& p) { p.Command(IDB_NEXT); });
}
ACTION(BM_Previous, 5);

// Next while a song deep in the queue plays, up to the next song's start.
void BM_NextPlaying(benchmark::State& state) {
  Run(
      state, "nextplaying",
      [](Panel& p) {
        p.StopAt(p.cSongs - 3);
        p.Command(IDB_PLAY);
      },
      [](Panel& p) {
        p.Command(IDB_NEXT);
        WinSendMsg(p.hwnd, TWM_SESSIONEND, 0, 0);
      },
      [](Panel& p) { p.StopAt(p.cSongs - 2); });
}
ACTION(BM_NextPlaying, 5);

// "Play Now!" on the last row, the pointer over it.
void BM_PlayNowLast(benchmark::State& state) {
  Run(
      state, "playnow", nullptr, [](Panel& p) { p.Menu(p.Rows() - 1, IDM_PLAYNOW); },
      [](Panel& p) {
        QUEUE_STATE qs;
        QueryQueueState(&qs);
        if (qs.lQueCur != p.cSongs)
          fprintf(stderr, "Play Now! left position %ld\n", long(qs.lQueCur));
        p.StopAt(p.cSongs - 2);
      });
}
ACTION(BM_PlayNowLast, 5);

// "Remove" on the last row and on the first: the song goes back after.
void BM_RemoveLast(benchmark::State& state) {
  Run(
      state, "removelast", nullptr, [](Panel& p) { p.Menu(p.Rows() - 1, IDM_REMOVE); },
      [](Panel& p) {
        if (p.Rows() != p.cSongs - 1) fprintf(stderr, "Remove left %d rows\n", p.Rows());
        HandleCmd(p.hwnd, MPFROMP(Panel::Song(p.cSongs - 1).c_str()), CMD_APPEND);
      });
}
ACTION(BM_RemoveLast, 5);

void BM_RemoveFirst(benchmark::State& state) {
  Run(
      state, "removefirst", nullptr, [](Panel& p) { p.Menu(0, IDM_REMOVE); },
      [](Panel& p) { p.cSongs = -1; });
}
ACTION(BM_RemoveFirst, 3);

// Delete (no question asked) of the current song, deep in the queue.
void BM_DeleteCurrent(benchmark::State& state) {
  Run(
      state, "delete", nullptr, [](Panel& p) { p.Command(IDB_DELETE); },
      [](Panel& p) { p.cSongs = -1; });
}
ACTION(BM_DeleteCurrent, 3);

// A click that selects the last row, then one on the first.
void BM_SelectRow(benchmark::State& state) {
  Run(state, "select", nullptr, [](Panel& p) {
    p.Click(p.Rows() - 1);
    p.Click(0);
  });
}
ACTION(BM_SelectRow, 5);

// The view scrolled from its end to its top and back.
void BM_ScrollTopAndEnd(benchmark::State& state) {
  Run(state, "scroll", nullptr, [](Panel& p) {
    p.Tree()->scrollToTop();
    p.Picture();
    p.Tree()->scrollToBottom();
  });
}
ACTION(BM_ScrollTopAndEnd, 5);

// 1,000 songs appended while the view is open at its end (a song list
// coming in), the current song deep in the queue.
void BM_Append1000(benchmark::State& state) {
  Run(
      state, "append", nullptr,
      [](Panel& p) {
        for (long i = 0; i < 1000; ++i)
          HandleCmd(p.hwnd, MPFROMP(Panel::Song(i, "a").c_str()), CMD_APPEND);
      },
      [](Panel& p) { p.cSongs = -1; });
}
ACTION(BM_Append1000, 3);

// 10,000 files dropped at once on the view's empty space, and on a row
// deep in the queue (each goes in after that row's song).
void BM_Drop10000(benchmark::State& state) {
  Run(
      state, "drop", nullptr, [](Panel& p) { p.Drop(-1, 10000); }, [](Panel& p) { p.cSongs = -1; });
}
ACTION(BM_Drop10000, 3);

void BM_Drop10000OnRow(benchmark::State& state) {
  Run(
      state, "droprow", nullptr, [](Panel& p) { p.Drop(p.Rows() - 10, 10000); },
      [](Panel& p) { p.cSongs = -1; });
}
ACTION(BM_Drop10000OnRow, 3);

// 1,000 songs inserted after the current song (a song list under "Insert
// into Queue", the view without a target row).
void BM_Insert1000(benchmark::State& state) {
  Run(
      state, "insert", nullptr,
      [](Panel& p) {
        for (long i = 0; i < 1000; ++i)
          HandleCmd(p.hwnd, MPFROMP(Panel::Song(i, "i").c_str()), CMD_INSERT);
      },
      [](Panel& p) { p.cSongs = -1; });
}
ACTION(BM_Insert1000, 3);

// The last song ends under "Loop Queue": the first one starts.
void BM_LoopWrap(benchmark::State& state) {
  Run(
      state, "loop",
      [](Panel& p) {
        GenOptions.fQueueLooping = 1;
        HandleCmd(p.hwnd, MPFROMLONG(p.cSongs - 1), CMD_PLAYNOW);
      },
      [](Panel& p) { WinSendMsg(p.hwnd, TWM_SESSIONEND, 0, 0); },
      [](Panel& p) {
        GenOptions.fQueueLooping = 0;
        p.StopAt(p.cSongs - 2);
      });
}
ACTION(BM_LoopWrap, 5);

// "Create SongList..." answered with a .twl name, and with an .m3u8 one.
void SaveAs(Panel& p, const char* name) {
  std::string file = tw::dos::HostToDrive(p.dir.path + "/" + name);
  tw::setFileDialogAnswerer([file](const tw::FileDialogRequest&) {
    tw::FileDialogAnswer a;
    a.fOk = true;
    a.files = {file};
    return a;
  });
  p.Menu(p.Rows() - 1, IDM_CREATESONGLIST);
  tw::setFileDialogAnswerer({});
  size_t cLines = twbench::LineCount(p.dir.path + "/" + name);
  if (cLines < static_cast<size_t>(p.cSongs))
    fprintf(stderr, "%s: %zu lines for %ld songs\n", name, cLines, p.cSongs);
}
void BM_SaveSongList(benchmark::State& state) {
  Run(state, "savetwl", nullptr, [](Panel& p) { SaveAs(p, "queue.twl"); });
}
ACTION(BM_SaveSongList, 3);

void BM_SaveM3U8(benchmark::State& state) {
  Run(state, "savem3u8", nullptr, [](Panel& p) { SaveAs(p, "queue.m3u8"); });
}
ACTION(BM_SaveM3U8, 3);

// View Queue over the long queue, and its close.
void BM_OpenView(benchmark::State& state) {
  Run(
      state, "open", [](Panel& p) { p.CloseView(); }, [](Panel& p) { p.OpenView(); },
      [](Panel& p) { p.cSongs = -1; });
}
ACTION(BM_OpenView, 3);

void BM_CloseView(benchmark::State& state) {
  Run(
      state, "close", nullptr, [](Panel& p) { p.CloseView(); }, [](Panel& p) { p.cSongs = -1; });
}
ACTION(BM_CloseView, 3);

// Stop while stopped: the whole queue goes, the view open.
void BM_Clear(benchmark::State& state) {
  Run(
      state, "clear", nullptr, [](Panel& p) { p.Command(IDB_STOP); },
      [](Panel& p) { p.cSongs = -1; });
}
ACTION(BM_Clear, 3);

}  // namespace

BENCHMARK_MAIN();
