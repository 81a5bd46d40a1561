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

#include "platform/os2.h"
#include "platform/qt/qtwin.h"
#include "resources/ids.h"
#include "tests/support/recorder.h"
#include "tests/support/tempdir.h"

namespace {

TEST(DialogFit, EveryLabelFitsItsControl) {
  // A 1024 x 768 screen (the offscreen one is 800 across unless told).
  twtest::TempDir dir;
  std::string config = dir.File("screen.json");
  FILE* f = std::fopen(config.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs(R"({"screens": [{"x": 0, "y": 0, "width": 1024, "height": 768, )"
             R"("logicalDpiX": 96, "logicalDpiY": 96}]})",
             f);
  std::fclose(f);
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
  twtest::Pm pm;
  ASSERT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1024);
  for (ULONG id : {DLG_GENERAL, DLG_ABOUT, DLG_WINDOWLIST, DLG_NOTEBOOK}) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, id, nullptr);
    ASSERT_TRUE(dlg) << id;
    QWidget* top = tw::qt::WidgetOf(dlg);
    ASSERT_TRUE(top) << id;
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
      } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && !l->text().isEmpty()) {
        text = l->text();
        need = l->fontMetrics().horizontalAdvance(text) + 2 * l->margin();
      }
      if (text.isEmpty()) continue;
      EXPECT_LE(need, w->width()) << "dialog " << id << ": \"" << text.toStdString()
                                  << "\" is cut off";
    }
    WinDestroyWindow(dlg);
  }
}

}  // namespace
