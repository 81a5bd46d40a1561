// WinFileDlg on the real QFileDialog, offscreen: where it starts, what its
// patterns show (in any case), what comes back in drive form, and that the
// program's timers tick while it is open.
#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/filedlg.h"
#include "platform/dos/paths.h"
#include "platform/os2.h"
#include "platform/pmstddlg.h"
#include "platform/qt/qtwin.h"
#include "tests/support/recorder.h"
#include "tests/support/tempdir.h"

using twtest::Recorder;

namespace {

QFileDialog* OpenDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

// The names the dialog lists now, in its order, or sorted.
std::vector<std::string> Listed(QFileDialog* d, bool fSorted = true) {
  std::vector<std::string> v;
  auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
  if (!view) return v;
  QAbstractItemModel* m = view->model();
  for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
    v.push_back(m->index(r, 0, view->rootIndex()).data().toString().toStdString());
  if (fSorted) std::sort(v.begin(), v.end());
  return v;
}

// The detail list, once every row has its type (the sizes come with it).
QTreeView* FilledTree(QFileDialog* d) {
  auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!tree) return nullptr;
  QAbstractItemModel* m = tree->model();
  for (int r = 0; r < m->rowCount(tree->rootIndex()); ++r)
    if (m->index(r, 2, tree->rootIndex()).data().toString().isEmpty()) return nullptr;
  return tree;
}

class FileDlg : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"song.mp3", "LOUD.MP3", "list.twl", "other.txt"})
      twtest::WriteFile(tmp.File(f), "x");
    std::filesystem::create_directory(tmp.File("sub"));
    DosSetCurrentDir(Drive("").c_str());
  }
  void TearDown() override { DosSetCurrentDir("C:\\"); }
  std::string Drive(const std::string& name) { return tw::dos::HostToDrive(tmp.File(name)); }

  // Runs the dialog; act(dialog) is called once it lists `until` entries and
  // ready() holds.
  HWND Run(
      FILEDLG* fd, size_t until, const std::function<void(QFileDialog*)>& act,
      const std::function<bool()>& ready = [] { return true; }) {
    tw::qt::StartToolkit();  // the poll timer runs before the dialog starts it
    QTimer poll;
    int cTries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QFileDialog* d = OpenDialog();
      if (!d) return;
      if ((Listed(d).size() < until || !ready()) && ++cTries < 250) return;
      poll.stop();
      act(d);
    });
    poll.start(20);
    return WinFileDlg(HWND_DESKTOP, 0, fd);
  }

  twtest::Pm pm;
  twtest::TempDir tmp;
};

TEST_F(FileDlg, OpenStartsInTheCurrentDirectoryAndMatchesPatternsInAnyCase) {
  Recorder::Register(pm.hab);
  Recorder::Reset();
  Recorder::Only({WM_TIMER});
  HWND hwndTimer = Recorder::Create(HWND_OBJECT, 1);
  WinStartTimer(pm.hab, hwndTimer, 1, 20);

  FILEDLG fd{};
  fd.fl = FDS_CENTER | FDS_OPEN_DIALOG | FDS_MULTIPLESEL;
  fd.pszTitle = const_cast<PSZ>("Select a song");
  strcpy(fd.szFullFile, "*.TWL;*.mp3");
  std::vector<std::string> listed, order;
  std::string title, dir;
  size_t cTicks = 0;
  HWND rc = Run(
      &fd, 4,
      [&](QFileDialog* d) {
        listed = Listed(d);
        order = Listed(d, false);
        title = d->windowTitle().toStdString();
        dir = d->directory().absolutePath().toStdString();
        cTicks = Recorder::Log().size();
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("\"song.mp3\" \"LOUD.MP3\""));
        QMetaObject::invokeMethod(d, "accept");
      },
      [] {  // wait for a tick rather than race it, and for the list to be sorted
        return !Recorder::Log().empty() && Listed(OpenDialog(), false).front() == "sub";
      });
  WinStopTimer(pm.hab, hwndTimer, 1);
  WinDestroyWindow(hwndTimer);

  EXPECT_NE(rc, 0u);
  EXPECT_EQ(title, "Select a song");
  EXPECT_EQ(dir, tmp.path());
  EXPECT_EQ(listed, (std::vector<std::string>{"LOUD.MP3", "list.twl", "song.mp3", "sub"}));
  // Folders first, then names in any case.
  EXPECT_EQ(order, (std::vector<std::string>{"sub", "list.twl", "LOUD.MP3", "song.mp3"}));
  EXPECT_GT(cTicks, 0u) << "the program's timer ticks behind the dialog";
  ASSERT_EQ(fd.lReturn, DID_OK);
  ASSERT_EQ(fd.ulFQFCount, 2u);
  ASSERT_NE(fd.papszFQFilename, nullptr);
  PSZ* apsz = *fd.papszFQFilename;
  EXPECT_EQ(std::string(apsz[0]), Drive("song.mp3"));
  EXPECT_EQ(std::string(apsz[1]), Drive("LOUD.MP3"));
  EXPECT_EQ(std::string(fd.szFullFile), Drive("song.mp3"));
  EXPECT_TRUE(WinFreeFileDlgList(fd.papszFQFilename));
  Recorder::Reset();
}

TEST_F(FileDlg, CancelAndSaveAs) {
  FILEDLG fd{};
  fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
  strcpy(fd.szFullFile, "*.TWL");
  EXPECT_NE(Run(&fd, 2, [](QFileDialog* d) { d->reject(); }), 0u);
  EXPECT_EQ(fd.lReturn, DID_CANCEL);
  EXPECT_EQ(fd.papszFQFilename, nullptr);

  FILEDLG sd{};
  sd.fl = FDS_CENTER | FDS_SAVEAS_DIALOG;
  strcpy(sd.szFullFile, "UNNAMED.TWL");
  std::string offered;
  Run(&sd, 1, [&](QFileDialog* d) {
    offered = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text().toStdString();
    QMetaObject::invokeMethod(d, "accept");
  });
  EXPECT_EQ(offered, "UNNAMED.TWL");
  EXPECT_EQ(sd.lReturn, DID_OK);
  EXPECT_EQ(std::string(sd.szFullFile), Drive("UNNAMED.TWL"));
  EXPECT_EQ(sd.papszFQFilename, nullptr);
}

// The platform's "*.EXE" means programs: here the files the user may run.
TEST_F(FileDlg, ProgramPatternListsRunnableFiles) {
  twtest::WriteFile(tmp.File("mpg123"), "#!/bin/sh\n");
  std::filesystem::permissions(tmp.File("mpg123"), std::filesystem::perms::owner_all);
  FILEDLG fd{};
  fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
  strcpy(fd.szFullFile, "*.EXE");
  std::vector<std::string> listed;
  Run(
      &fd, 2,
      [&](QFileDialog* d) {
        listed = Listed(d, false);
        d->reject();
      },
      [] { return Listed(OpenDialog(), false).front() == "sub"; });  // once sorted
  EXPECT_EQ(listed, (std::vector<std::string>{"sub", "mpg123"}));    // folders first
  EXPECT_EQ(fd.lReturn, DID_CANCEL);
}

// At the size it opens with, the list shows every column whole: each is as
// wide as its header and what its rows show, and none reaches past the list.
TEST_F(FileDlg, ColumnsAreReadableAtTheOpeningSize) {
  twtest::WriteFile(tmp.File("01 - a song with quite a long title.mp3"), "x");
  FILEDLG fd{};
  fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
  strcpy(fd.szFullFile, "*");
  struct Column {
    int cx, cxHeader, cxContents;
  };
  std::vector<Column> columns;
  int cxView = 0, xEnd = 0;
  bool fOnScreen = false;
  Run(
      &fd, 6,
      [&](QFileDialog* d) {
        QTreeView* tree = FilledTree(d);
        ASSERT_NE(tree, nullptr);
        QHeaderView* header = tree->header();
        QAbstractItemView* view = tree;  // what the rows need: public here
        for (int c = 0; c < header->count(); ++c)
          columns.push_back(
              {header->sectionSize(c), header->sectionSizeHint(c), view->sizeHintForColumn(c)});
        cxView = tree->viewport()->width();
        xEnd = header->sectionViewportPosition(header->count() - 1) +
               header->sectionSize(header->count() - 1);
        fOnScreen = d->screen()->availableGeometry().contains(d->geometry());
        d->reject();
      },
      [] { return OpenDialog() && FilledTree(OpenDialog()); });
  ASSERT_EQ(columns.size(), 4u);  // name, size, type, date
  for (size_t c = 0; c < columns.size(); ++c) {
    EXPECT_GE(columns[c].cx, columns[c].cxContents) << "column " << c;
    if (c > 0) {
      EXPECT_GE(columns[c].cx, columns[c].cxHeader) << "column " << c;
    }
  }
  EXPECT_LE(xEnd, cxView);
  EXPECT_TRUE(fOnScreen);
}

// Qt's header measures its sections in bold: while the dialog is there that
// is still the list's face (no bold face is loaded for it), and afterwards
// headers have the application's font again.
TEST_F(FileDlg, HeadersMeasureInTheListsFace) {
  FILEDLG fd{};
  fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
  strcpy(fd.szFullFile, "*");
  QString faceList, faceBold;
  Run(&fd, 5, [&](QFileDialog* d) {
    auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    QFont bold = tree->header()->font();
    bold.setBold(true);
    faceBold = QFontInfo(bold).styleName();
    faceList = QFontInfo(tree->font()).styleName();
    d->reject();
  });
  EXPECT_FALSE(faceList.isEmpty());
  EXPECT_EQ(faceBold.toStdString(), faceList.toStdString());
  EXPECT_EQ(QApplication::font("QHeaderView"), QApplication::font());
}

// The Size column reads as the toolkit writes sizes, at every power of 1024
// the songs here come in.
TEST_F(FileDlg, SizesReadAsTheToolkitWritesThem) {
  const std::vector<std::pair<std::string, qint64>> files = {
      {"empty.mp3", 0},      {"short.mp3", 1023},          {"kib.mp3", 1024},
      {"odd.mp3", 1536 + 7}, {"mib.mp3", 5 * 1048576 + 1}, {"gib.mp3", 3LL << 30}};
  for (const auto& [name, size] : files) {
    twtest::WriteFile(tmp.File(name), "");
    std::filesystem::resize_file(tmp.File(name), static_cast<uintmax_t>(size));
  }
  FILEDLG fd{};
  fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
  strcpy(fd.szFullFile, "*");
  std::map<std::string, std::string> shown;
  Run(
      &fd, 11,
      [&](QFileDialog* d) {
        QTreeView* tree = FilledTree(d);
        ASSERT_NE(tree, nullptr);
        QAbstractItemModel* m = tree->model();
        for (int r = 0; r < m->rowCount(tree->rootIndex()); ++r)
          shown[m->index(r, 0, tree->rootIndex()).data().toString().toStdString()] =
              m->index(r, 1, tree->rootIndex()).data().toString().toStdString();
        d->reject();
      },
      [] { return OpenDialog() && FilledTree(OpenDialog()); });
  for (const auto& [name, size] : files)
    EXPECT_EQ(shown[name], QLocale().formattedDataSize(size).toStdString()) << name;
  EXPECT_EQ(shown["sub"], "");
}

// The opening size is the same whichever view Qt's settings bring back.
TEST_F(FileDlg, OpensAtTheSameSizeInEitherView) {
  QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
  const QVariant oldMode = settings.value(QStringLiteral("FileDialog/viewMode"));
  std::vector<int> widths;
  for (const char* mode : {"Detail", "List"}) {
    settings.setValue(QStringLiteral("FileDialog/viewMode"), QString::fromLatin1(mode));
    settings.sync();
    FILEDLG fd{};
    fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    strcpy(fd.szFullFile, "*");
    Run(&fd, 5, [&](QFileDialog* d) {
      widths.push_back(d->width());
      d->reject();
    });
  }
  settings.setValue(QStringLiteral("FileDialog/viewMode"), oldMode);
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_EQ(widths[1], widths[0]);
}

}  // namespace
