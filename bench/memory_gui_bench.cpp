// Resident memory on a real X server (a private Xvfb), each figure in a
// process of its own: the control window idle, with 10,000 songs queued,
// and after the Open dialog was used once (it lists a folder of songs and
// one is chosen and queued), beside a minimal Qt Widgets window that draws
// one line of text. Reported in MiB, with each figure's excess over the
// minimal window (the goal after the dialog is at most 6 MiB). Beside each,
// the part of it that is the process's own (anonymous pages: heap, stacks,
// the libraries' written data), the rest being pages of files, mostly the
// libraries' code, that other processes can share. Every child runs with the same fresh home, so
// that no saved dialog state or profile of the user's changes the figures.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tunewell.h"
#include "bench/benchutil.h"
#include "bench/xvfb.h"
#include "display/infozone.h"
#include "platform/core/filedlg.h"
#include "platform/dos/paths.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/settings.h"
#include "settings/songfiles.h"

namespace {

const char* g_self = nullptr;
int g_reportFd = -1;
constexpr int kSongs = 40, kFolders = 3, kEntries = kSongs + kFolders;

// A field of a /proc/self file, in MiB (-1 when missing).
double FieldMiB(const char* file, const char* field) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return atof(line.c_str() + strlen(field)) / 1024.0;
  return -1;
}

// "RSS PRIVATE" in MiB.
[[noreturn]] void Report() {
  double mibPrivate = FieldMiB("/proc/self/smaps_rollup", "Anonymous:");
  std::string s = std::to_string(FieldMiB("/proc/self/status", "VmRSS:")) + " " +
                  std::to_string(mibPrivate) + "\n";
  if (write(g_reportFd, s.data(), s.size()) < 0) {
  }
  _exit(0);
}

void FreeStart(ULONG_PTR p) {
  FreeSessionStart(reinterpret_cast<SESSION_START*>(p));
}

// Runs the loop for ms of real time.
void RunFor(HAB hab, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  QMSG q;
  while (std::chrono::steady_clock::now() < end) {
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
    usleep(5000);
  }
}

int RunTunewell(const char* role) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, INFOZONE_CLASS, fnInfoZone, CS_SIZEREDRAW, 0);
  SetDefaultOptions();
  GenOptions.fAutoPlay = 0;
  swpWinPos.x = 100;
  swpWinPos.y = 300;
  pfnPlayerThread = FreeStart;
  // A player for the songs, and the folder of songs as the remembered one.
  static PROG_DATA player{};
  player.pszPlayer = const_cast<PSZ>("mpg123");
  player.pszExtentions = const_cast<PSZ>("*.MP3;*.MP2;*.OGG;*.FLAC;");
  PlayersInfo = &player;
  std::string strHere = tw::dos::HostToDrive(std::filesystem::current_path().string()) + "\\";
  SetOptionString(&GenOptions.pszDefaultPath, strHere.c_str());
  HWND hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnTunewell, 0, DLG_TUNEWELL, nullptr);
  RunFor(hab, 500);
  if (strcmp(role, "queued") == 0) {
    for (int i = 0; i < 10000; i++) {
      std::string f = "\"C:\\music\\album " + std::to_string(i / 12) + "\\" + std::to_string(i) +
                      " - a song with a longer title.mp3";
      HandleCmd(hwnd, MPFROMP(f.c_str()), CMD_APPEND);
    }
  } else if (strcmp(role, "opened") == 0) {
    // The real dialog in the folder of songs (the current directory): once
    // it has listed the folder, a song is chosen and the dialog accepted.
    QTimer choose;
    int cTries = 0;
    bool fChosen = false;
    QObject::connect(&choose, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (!d || !d->isVisible()) continue;
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* view = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (!edit || !view) return;
        if (view->model()->rowCount(view->rootIndex()) < kEntries && ++cTries < 100) return;
        choose.stop();
        edit->setText(QStringLiteral("07 - A song with a longer title.mp3"));
        fChosen = true;
        QMetaObject::invokeMethod(d, "accept");
      }
    });
    choose.start(100);
    OpenFile(hwnd, CMD_NEWSONG);
    if (!fChosen) _exit(1);
  }
  RunFor(hab, 1000);
  Report();
}

class OneLine : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawText(10, 20, QStringLiteral("Tunewell"));
  }
};

int RunMinimal(int argc, char** argv) {
  QApplication app(argc, argv);
  OneLine w;
  w.resize(326, 110);
  w.show();
  QTimer::singleShot(1500, [] { Report(); });
  return app.exec();
}

// The child's two figures (-1 when none came within ms); the child is ended.
void Collect(pid_t pid, int fd, int ms, double* pRss, double* pPrivate) {
  char buf[128] = {};
  *pRss = *pPrivate = -1;
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, ms) == 1 && read(fd, buf, sizeof buf - 1) > 0)
    sscanf(buf, "%lf %lf", pRss, pPrivate);
  close(fd);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void BM_ResidentMemory(benchmark::State& state) {
  for (auto _ : state) {
    twbench::Xvfb x;
    if (x.display < 0) {
      state.SkipWithError("no Xvfb");
      return;
    }
    const char* roles[] = {"minimal", "idle", "queued", "opened"};
    double mib[4], mibPrivate[4];
    for (int i = 0; i < 4; i++) {
      int fd = -1;
      pid_t pid = twbench::StartChild(g_self, roles[i], x.display, &fd);
      mib[i] = mibPrivate[i] = -1;
      if (pid > 0) Collect(pid, fd, 30000, &mib[i], &mibPrivate[i]);
    }
    for (int i = 0; i < 4; i++)
      if (mib[i] <= 0 || mibPrivate[i] <= 0) {
        state.SkipWithError("a child did not report");
        return;
      }
    state.counters["minimal_mib"] = mib[0];
    state.counters["idle_over_mib"] = mib[1] - mib[0];
    state.counters["queued10k_over_mib"] = mib[2] - mib[0];
    state.counters["opendialog_over_mib"] = mib[3] - mib[0];
    state.counters["minimal_anon_mib"] = mibPrivate[0];
    state.counters["opendialog_anon_over_mib"] = mibPrivate[3] - mibPrivate[0];
    state.counters["target_over_mib"] = 6;
  }
}
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  static const std::string self = twbench::SelfExe();
  g_self = self.c_str();
  if (argc == 4 && strcmp(argv[1], "--child") == 0) {
    g_reportFd = atoi(argv[3]);
    if (strcmp(argv[2], "minimal") == 0) return RunMinimal(argc, argv);
    return RunTunewell(argv[2]);
  }
  // The fresh home, and in it the folder of songs the children work in.
  char szTmpl[] = "/tmp/tw-membench-XXXXXX";
  if (!mkdtemp(szTmpl)) return 1;
  const std::filesystem::path root(szTmpl);
  std::filesystem::create_directories(root / "home/.config");
  std::filesystem::create_directories(root / "run");
  std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
  const std::filesystem::path music = root / "home/music";
  for (int i = 0; i < kFolders; i++)
    std::filesystem::create_directories(music / ("album " + std::to_string(i)));
  for (int i = 0; i < kSongs; i++) {
    char szName[64];
    snprintf(szName, sizeof szName, "%02d - A song with a longer title.mp3", i);
    std::ofstream(music / szName) << "ID3";
  }
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  std::error_code ec;
  std::filesystem::current_path(music, ec);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(root, ec);
  return 0;
}
