// The standard controls' widgets against the state the core keeps for them.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <string>

#include "tests/platform/qt/qtfixture.h"

using namespace qttest;

namespace {

class ControlsTest : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    frame = CreateFrame("Controls", FCF_TASKLIST, WS_VISIBLE | FS_DLGBORDER, 100, 100, 200, 100);
    ASSERT_TRUE(frame);
  }
  void TearDown() override { WinDestroyWindow(frame); }

  static void Type(QWidget* w, const QString& text) {
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
    }
  }
  static std::string Text(HWND hwnd) {
    char buf[64];
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
  }

  HWND frame = 0;
};

// The limit counts bytes; a field never shows more than the text it holds.
TEST_F(ControlsTest, TypedTextCutAtTheLimitIsWhatTheFieldShows) {
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"abcdef", "abcd"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"},  // four e-acute, two kept
      {"ab\xC3\xA9", "ab\xC3\xA9"},
      {"abc\xC3\xA9", "abc"},  // never half a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    HWND ef = WinCreateWindow(frame, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 10, 10, 150, 24,
                              frame, HWND_TOP, 10, nullptr, nullptr);
    ASSERT_TRUE(ef);
    WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(4), nullptr);
    auto* edit = qobject_cast<QLineEdit*>(tw::qt::WidgetOf(ef));
    ASSERT_TRUE(edit);
    edit->setFocus();
    Type(edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(Text(ef), c.kept);
    EXPECT_EQ(edit->text().toStdString(), c.kept);
    WinDestroyWindow(ef);
  }
}

}  // namespace
