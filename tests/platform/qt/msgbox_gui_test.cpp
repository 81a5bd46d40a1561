// Message boxes on real widgets: wide enough for their caption, so that a
// window manager shows the whole title beside its buttons.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "tests/platform/qt/qtfixture.h"

using namespace qttest;

namespace {

class MessageBoxTest : public QtTest {};

TEST_F(MessageBoxTest, TheBoxIsWideEnoughForItsCaption) {
  struct Case {
    const char* caption;
    const char* text;
  } cases[] = {
      {"Tunewell: Error!", "Internal API error!\nReturn Code = 0"},
      {"Tunewell: Warning!", "Delete the File!\na.mp3\nAre you sure?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    int width = 0, needed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      width = box->width();
      // The caption in a bold title font, an icon and buttons beside it.
      needed = box->fontMetrics().horizontalAdvance(box->windowTitle()) * 5 / 4 + 120;
      box->reject();
    });
    poll.start(20);
    ULONG answer = WinMessageBox(HWND_DESKTOP, 0, c.text, c.caption, 0, MB_OK | MB_MOVEABLE);
    poll.stop();
    EXPECT_EQ(answer, ULONG(MBID_OK));
    ASSERT_GT(width, 0) << "no box was shown";
    EXPECT_GE(width, needed);
  }
}

}  // namespace
