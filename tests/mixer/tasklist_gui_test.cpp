// The window-list picker on the Qt backend: the list box shows the titles,
// and Enter on the list takes the highlighted one, as a user would do it.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <cstdlib>

#include "mixer/mixer.h"
#include "platform/qt/qtwin.h"
#include "resources/ids.h"
#include "settings/settings.h"
#include "tests/support/fakedesktop.h"
#include "tests/support/recorder.h"

namespace {

// Drives the real list widget with key events and checks the option that the dialog procedure
// writes. The dialog is loaded modeless, so the test itself pumps messages until the list shows
// and again until the dialog is hidden.
TEST(TaskListGui, EnterOnTheListTakesTheHighlightedTitle) {
  twtest::Pm pm;
  auto desktop = twtest::FakeDesktop::Install();
  desktop->Add("first");
  desktop->Add("Volume Control");
  desktop->Add("xterm");
  SetOptionString(&GenOptions.pszMixerTask, "old title");
  HWND hwndDlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnTaskList, 0, DLG_WINDOWLIST, nullptr);
  ASSERT_NE(hwndDlg, 0u);
  auto* list =
      qobject_cast<QListWidget*>(tw::qt::WidgetOf(WinWindowFromID(hwndDlg, IDL_WINDOWLIST)));
  ASSERT_TRUE(list);
  twtest::PumpUntil(pm.hab, [&] { return list->isVisible(); });
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "xterm");
  EXPECT_EQ(list->item(2)->text(), "first");
  EXPECT_TRUE(list->item(0)->isSelected());
  // The picture is taken only when TW_SHOTS names a directory, and before the keys, while the
  // first row is still highlighted.
  if (const char* dir = getenv("TW_SHOTS"))
    tw::qt::GrabWindow(hwndDlg).save(QString(dir) + "/windowlist.png");

  list->setFocus();
  // Down moves from "xterm" in row 0 to "Volume Control" in row 1, and Return takes that row.
  for (int key : {Qt::Key_Down, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
  }
  EXPECT_TRUE(twtest::PumpUntil(pm.hab, [&] { return !WinIsWindowVisible(hwndDlg); }));
  EXPECT_STREQ(GenOptions.pszMixerTask, "Volume Control");
  // Taking a title only hides the dialog, so the window is still there to destroy.
  WinDestroyWindow(hwndDlg);
  twtest::UninstallFakeDesktop();
  SetOptionString(&GenOptions.pszMixerTask, nullptr);
}

}  // namespace
