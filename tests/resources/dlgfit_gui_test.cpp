// The dialogs as the Qt backend shows them: the text of every button, check
// box, radio button and one-line static fits the control it is in, so no
// label is cut off at the screen's dialog font.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/os2.h"
#include "platform/qt/qtwin.h"
#include "resources/ids.h"
#include "tests/support/recorder.h"
#include "tests/support/tempdir.h"

namespace {

// Runs the check on an offscreen screen of the given size.
void SetScreen(const twtest::TempDir& dir, int cx, int cy) {
  std::string config = dir.File("screen.json");
  FILE* f = std::fopen(config.c_str(), "w");
  ASSERT_TRUE(f);
  std::fprintf(f,
               R"({"screens": [{"x": 0, "y": 0, "width": %d, "height": %d, )"
               R"("logicalDpiX": 96, "logicalDpiY": 96}]})",
               cx, cy);
  std::fclose(f);
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
}

TEST(DialogFit, EveryLabelFitsItsControl) {
  // Dialog units are 2 pixels across on the larger screens and 1.5 on
  // those 800 or 640 across; the dialog font follows them.
  for (auto [cx, cy] : {std::pair{1024, 768}, std::pair{800, 600}, std::pair{640, 480}}) {
    twtest::TempDir dir;
    SetScreen(dir, cx, cy);
    twtest::Pm pm;
    ASSERT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cx);
    for (ULONG id :
         {DLG_GENERAL, DLG_PLAYERS, DLG_EXTWARNING, DLG_ABOUT, DLG_WINDOWLIST, DLG_NOTEBOOK}) {
      SCOPED_TRACE(testing::Message() << cx << " x " << cy << ", dialog " << id);
      HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, id, nullptr);
      ASSERT_TRUE(dlg);
      QWidget* top = tw::qt::WidgetOf(dlg);
      ASSERT_TRUE(top);
      for (QWidget* w : top->findChildren<QWidget*>()) {
        QString text;
        int need = 0;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
          // A check box or radio button: its indicator, the gap, the text.
          text = b->text();
          need = b->fontMetrics().horizontalAdvance(text);
          if (qobject_cast<QCheckBox*>(b))
            need += b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                    b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
          else if (qobject_cast<QRadioButton*>(b))
            need += b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                    b->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
          else
            need += 4;  // a push button's frame
        } else if (auto* l = qobject_cast<QLabel*>(w);
                   l && !l->wordWrap() && !l->text().isEmpty()) {
          text = l->text();
          need = l->fontMetrics().horizontalAdvance(text) + 2 * l->margin();
        }
        if (text.isEmpty()) continue;
        EXPECT_LE(need, w->width()) << "\"" << text.toStdString() << "\" is cut off";
        // A one-line text is centred up and down in its font's height: a
        // static lower than that loses its descenders.
        if (qobject_cast<QLabel*>(w)) {
          EXPECT_LE(w->fontMetrics().height(), w->height() + 1)
              << "\"" << text.toStdString() << "\" is cut off at the bottom";
        }
      }
      WinDestroyWindow(dlg);
    }
  }
}

// The control window's template for the screen (108 on screens exactly 800
// or 640 across, 100 on all others) fills the 326-pixel row with its
// buttons at the screen's dialog units, also on a scaled desktop of an odd
// width: Close ends near the window's right edge, not two thirds along.
TEST(DialogFit, ControlWindowButtonsFillTheirRow) {
  for (auto [cx, cy] : {std::pair{1024, 768}, std::pair{683, 512}, std::pair{768, 576},
                        std::pair{800, 600}, std::pair{640, 480}, std::pair{600, 400}}) {
    SCOPED_TRACE(testing::Message() << cx << " x " << cy);
    twtest::TempDir dir;
    SetScreen(dir, cx, cy);
    twtest::Pm pm;
    ULONG id = cx == 800 || cx == 640 ? DLG_TUNEWELL_BIG : DLG_TUNEWELL;
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, id, nullptr);
    ASSERT_TRUE(dlg);
    SWP close;
    ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dlg, IDB_CLOSE), &close));
    EXPECT_GE(close.x + close.cx, 300);
    EXPECT_LE(close.x + close.cx, 326);
    WinDestroyWindow(dlg);
  }
}

}  // namespace
