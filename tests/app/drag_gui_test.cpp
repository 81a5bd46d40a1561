// Files dropped from a file manager on the real control window, offscreen:
// the text/uri-list drag events reach fnTunewell as DM_DRAGOVER and DM_DROP
// and the real controller queues the files under each queuing rule.
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "platform/core/drag.h"
#include "platform/core/media.h"
#include "platform/dos/paths.h"
#include "platform/qt/qtwin.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "tests/support/controlwindow.h"

namespace {

class Drop : public twtest::ControlWindow {
 protected:
  void SetUp() override {
    ControlWindow::SetUp();
    swpWinPos.x = 100;
    swpWinPos.y = 300;
    Load();
    top = tw::qt::WidgetOf(hwnd)->window();
  }
  static std::vector<std::string> Queue() {
    std::vector<std::string> v;
    for (LIST_DATA* p = rootSong; p; p = p->Next) v.emplace_back(FNOnly(p->pszFile));
    return v;
  }
  // The point of the control window's Qt widget over the child window id.
  QPoint Over(ULONG id, QPoint at = QPoint(10, 10)) {
    return tw::qt::WidgetOf(WinWindowFromID(hwnd, id))->mapTo(top, at);
  }
  // A file manager's drag of these files to pos: enter, move, drop. Returns
  // whether the drop was taken, and the action it was taken with.
  bool DragDrop(const std::vector<std::string>& names, QPoint pos, Qt::DropAction* action) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& n : names)
      urls.push_back(n.find("://") != std::string::npos
                         ? QUrl(QString::fromStdString(n))
                         : QUrl::fromLocalFile(QString::fromStdString(dir.File(n))));
    mime.setUrls(urls);
    return DragDrop(mime, pos, action);
  }
  bool DragDrop(const QMimeData& mime, QPoint pos, Qt::DropAction* action) {
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(top, &enter);
    QDragMoveEvent move(pos, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::MoveAction);  // what the file manager proposes
    QApplication::sendEvent(top, &move);
    QDropEvent drop(QPointF(pos), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    drop.setAccepted(false);
    QApplication::sendEvent(top, &drop);
    *action = drop.dropAction();
    return drop.isAccepted();
  }

  QWidget* top = nullptr;
};

TEST_F(Drop, OneAndThreeFilesUnderEachQueuingRule) {
  EXPECT_TRUE(top->acceptDrops());
  const std::vector<std::string> three = {"1.mp3", "2 ü.mp3", "3;x.wav"};
  struct Case {
    ULONG fNewAction;
    size_t cFiles;
    std::vector<std::string> queue;  // A and B queued before, A current
  } cases[] = {
      {0, 1, {"1.mp3"}},
      {0, 3, {"1.mp3"}},  // only the first: it replaces the queue
      {1, 1, {"A.mp3", "B.mp3", "1.mp3"}},
      {1, 3, {"A.mp3", "B.mp3", "1.mp3", "2 ü.mp3", "3;x.wav"}},
      {2, 1, {"A.mp3", "1.mp3", "B.mp3"}},
      {2, 3, {"A.mp3", "3;x.wav", "2 ü.mp3", "1.mp3", "B.mp3"}},  // each after the current
  };
  for (const Case& c : cases) {
    // On the info zone and on the panel's own area (its border) alike.
    for (QPoint pos : {Over(ID_INFOZONE), QPoint(1, 1)}) {
      Empty();
      GenOptions.fNewAction = 1;
      for (const char* s : {"\"C:\\q\\A.mp3", "\"C:\\q\\B.mp3"})
        HandleCmd(hwnd, MPFROMP(s), CMD_NEWSONG);
      GenOptions.fNewAction = c.fNewAction;
      Qt::DropAction action = Qt::IgnoreAction;
      std::vector<std::string> names(three.begin(), three.begin() + c.cFiles);
      EXPECT_TRUE(DragDrop(names, pos, &action));
      EXPECT_EQ(action, Qt::CopyAction);  // the file manager keeps its file
      std::string what = "fNewAction " + std::to_string(c.fNewAction) + ", " +
                         std::to_string(c.cFiles) + " files at " + std::to_string(pos.x()) + "," +
                         std::to_string(pos.y());
      EXPECT_EQ(Queue(), c.queue) << what;
      // The whole path arrives, in drive form.
      std::string want = "\"" + tw::dos::HostToDrive(dir.File(names[0]));
      bool found = false;
      for (LIST_DATA* p = rootSong; p; p = p->Next) found = found || want == p->pszFile;
      EXPECT_TRUE(found) << what;
      EXPECT_EQ(tw::drag::LiveCount(), 0u);
    }
  }
}

// A file manager lists a name that is not UTF-8 with its bytes escaped; the
// file queued is the file on disk, byte for byte.
TEST_F(Drop, ANameThatIsNotUtf8ArrivesAsItIsOnDisk) {
  Empty();
  const std::string latin1 = "K\xE4se.mp3";
  twtest::WriteFile(dir.File(latin1), "");
  QMimeData mime;
  mime.setData("text/uri-list",
               QByteArray::fromStdString("# dropped\r\n" +
                                         tw::media::HostToFileUri(dir.File(latin1)) + "\r\n"));
  Qt::DropAction action = Qt::IgnoreAction;
  EXPECT_TRUE(DragDrop(mime, Over(ID_INFOZONE), &action));
  ASSERT_NE(rootSong, nullptr);
  EXPECT_EQ(std::string(rootSong->pszFile), "\"" + tw::dos::HostToDrive(dir.File(latin1)));
  EXPECT_EQ(rootSong->Next, nullptr);
  EXPECT_EQ(tw::drag::LiveCount(), 0u);
}

// A dropped song list queues its songs, as the Open dialog does.
TEST_F(Drop, ASongListQueuesItsSongs) {
  Empty();
  twtest::WriteFile(dir.File("list.TWL"), "C:\\q\\1.mp3\r\nC:\\q\\2.mp3\r\n");
  Qt::DropAction action = Qt::IgnoreAction;
  EXPECT_TRUE(DragDrop({"a.mp3", "list.TWL"}, Over(ID_INFOZONE), &action));
  EXPECT_EQ(Queue(), (std::vector<std::string>{"a.mp3", "1.mp3", "2.mp3"}));
  EXPECT_EQ(tw::drag::LiveCount(), 0u);
}

// A dropped folder queues the songs in it that a player takes.
TEST_F(Drop, AFolderQueuesItsSongs) {
  Empty();
  PROG_DATA player{};
  player.pszPlayer = const_cast<PSZ>("play");
  player.pszExtentions = const_cast<PSZ>("*.MP3;");
  PlayersInfo = &player;
  std::filesystem::create_directories(dir.File("Album/CD 1"));
  for (const char* f : {"Album/10.mp3", "Album/9.mp3", "Album/CD 1/1.mp3", "Album/cover.jpg"})
    twtest::WriteFile(dir.File(f), "");
  Qt::DropAction action = Qt::IgnoreAction;
  EXPECT_TRUE(DragDrop({"Album"}, QPoint(1, 1), &action));
  PlayersInfo = nullptr;
  EXPECT_EQ(Queue(), (std::vector<std::string>{"9.mp3", "10.mp3", "1.mp3"}));
  EXPECT_EQ(tw::drag::LiveCount(), 0u);
}

TEST_F(Drop, RefusedWhereNoWindowTakesItAndForOtherThanLocalFiles) {
  Empty();
  Qt::DropAction action = Qt::IgnoreAction;
  // A push button answers DM_DRAGOVER with its default: no drop.
  EXPECT_FALSE(DragDrop({"1.mp3"}, Over(IDB_PLAY, QPoint(2, 2)), &action));
  EXPECT_FALSE(DragDrop({"https://example.org/a.mp3"}, Over(ID_INFOZONE), &action));
  EXPECT_TRUE(Queue().empty());
  EXPECT_EQ(tw::drag::LiveCount(), 0u);
}

}  // namespace
