// The control window's Open button, offscreen: the real dialog comes up
// filtered for the players' extensions and what is chosen is queued.
// A picture of the dialog is left in TW_BINARY_DIR/open_dialog.png.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "platform/dos/paths.h"
#include "platform/qt/qtwin.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "tests/support/controlwindow.h"

namespace {

using OpenButton = twtest::ControlWindow;

// Clicks the real Open button twice against a live Qt file dialog and checks what lands in the
// queue: first two files picked by name, then the songs of a whole folder. The click does not
// return before the dialog has ended, so a polling timer that finds and answers the dialog must be
// running beforehand. Both rounds share that timer, the button and the queue, which is emptied in
// between.
TEST_F(OpenButton, ShowsTheDialogFilteredForThePlayersAndQueuesTheChoice) {
  for (const char* f : {"one.mp3", "TWO.MP3", "three.wav", "notes.txt"})
    twtest::WriteFile(dir.File(f), "x");
  SetOptionString(&GenOptions.pszDefaultPath, (tw::dos::HostToDrive(dir.path()) + "\\").c_str());
  // The two players are linked mp3 to wav. Their patterns form the end of the filter expected
  // below, in this order.
  PROG_DATA mp3{}, wav{};
  mp3.pszExtentions = const_cast<PSZ>("*.MP3;");
  wav.pszExtentions = const_cast<PSZ>("*.WAV;*.OGG;");
  mp3.next = &wav;
  PlayersInfo = &mp3;
  Load();

  std::string title, filter;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QFileDialog*>(w);
      if (!d || !d->isVisible()) continue;
      // Stopped before the delayed step is set up. Further ticks during the 300 ms would each
      // schedule another answer for the same dialog.
      poll.stop();
      title = d->windowTitle().toStdString();
      filter = d->selectedNameFilter().toStdString();
      QTimer::singleShot(300, d, [d] {  // let it list the directory
        if (const char* out = getenv("TW_BINARY_DIR"))
          d->grab().save(QString::fromUtf8(out) + "/open_dialog.png");
        // Quoted names side by side are how the dialog's name field takes several files at once.
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("\"TWO.MP3\" \"three.wav\""));
        // Invoked by name because accept is a protected slot of QFileDialog.
        QMetaObject::invokeMethod(d, "accept");
      });
      return;
    }
  });
  poll.start(20);
  auto* open = qobject_cast<QAbstractButton*>(tw::qt::WidgetOf(WinWindowFromID(hwnd, IDB_OPEN)));
  ASSERT_TRUE(open);
  open->click();  // Open returns once the dialog has ended
  EXPECT_TRUE(twtest::PumpUntil(pm.hab, [] { return rootSong && rootSong->Next; }));

  EXPECT_EQ(title, "Select a song");
  EXPECT_EQ(filter, "*.TWL *.M3U *.M3U8 *.PLS *.MP3 *.WAV *.OGG");
  std::vector<std::string> queued;
  for (LIST_DATA* p = rootSong; p; p = p->Next) queued.emplace_back(FNOnly(p->pszFile));
  EXPECT_EQ(queued, (std::vector<std::string>{"TWO.MP3", "three.wav"}));

  // "Choose Folder" queues the songs of the folder the dialog shows.
  Empty();
  std::filesystem::create_directories(dir.File("Album/CD 2"));
  for (const char* f : {"Album/10.mp3", "Album/9.wav", "Album/CD 2/1.mp3", "Album/cover.jpg"})
    twtest::WriteFile(dir.File(f), "x");
  SetOptionString(&GenOptions.pszDefaultPath,
                  (tw::dos::HostToDrive(dir.File("Album")) + "\\").c_str());
  // Drops the first handler. Otherwise both would run on each tick and the old one would type its
  // names into this dialog.
  poll.disconnect();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QFileDialog*>(w);
      if (!d || !d->isVisible()) continue;
      poll.stop();
      QTimer::singleShot(300, d, [d] {
        auto* folder = d->findChild<QAbstractButton*>(QStringLiteral("twChooseFolder"));
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->text().toStdString(), "Choose &Folder");
        folder->click();
      });
      return;
    }
  });
  poll.start(20);
  open->click();
  EXPECT_TRUE(twtest::PumpUntil(pm.hab, [] { return rootSong && rootSong->Next; }));
  queued.clear();
  for (LIST_DATA* p = rootSong; p; p = p->Next) queued.emplace_back(FNOnly(p->pszFile));
  // 9 comes before 10 by value, although "1" sorts before "9" as text. The cover picture is
  // missing because no player has its extension.
  EXPECT_EQ(queued, (std::vector<std::string>{"9.wav", "10.mp3", "1.mp3"}));

  PlayersInfo = nullptr;  // this test's own, on the stack
}

}  // namespace
