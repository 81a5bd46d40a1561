// The layer's windows on a desktop whose palette is dark: their text stays
// dark on their own pale backgrounds (a dialog page, a list in the program's
// grey), where the desktop's light text would all but vanish.
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTreeView>
#include <algorithm>
#include <cstddef>

#include "platform/os2.h"
#include "platform/qt/qtwin.h"
#include "resources/ids.h"
#include "tests/support/recorder.h"

namespace {

// The darkest pixel of a rectangle of a picture.
int Darkest(const QImage& img, const QRect& r) {
  int least = 255;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) least = std::min(least, qGray(img.pixel(x, y)));
  return least;
}

TEST(Palette, TextStaysDarkOnPaleBackgroundsOnADarkDesktop) {
  // The desktop's palette reaches the toolkit before the layer starts it.
  int argc = 1;
  char name[] = "palette_gui_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2b, 0x2b, 0x2b));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(role, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  QApplication::setPalette(dark);
  // A desktop theme gives kinds of widgets palettes of their own.
  for (const char* cls : {"QLabel", "QAbstractItemView", "QHeaderView", "QCheckBox"})
    QApplication::setPalette(dark, cls);
  twtest::Pm pm;

  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, DLG_GENERAL, nullptr);
  ASSERT_TRUE(dlg);
  WinShowWindow(dlg, TRUE);
  // The labels as the window shows them, over the page's own background.
  QWidget* top = tw::qt::WidgetOf(dlg);
  QImage page = top->grab().toImage();
  int labels = 0;
  for (auto* l : top->findChildren<QLabel*>()) {
    if (l->text().isEmpty() || !l->isVisible()) continue;
    ++labels;
    QRect r(l->mapTo(top, QPoint(0, 0)), l->size());
    EXPECT_LT(Darkest(page, r & page.rect()), 100)
        << "\"" << l->text().toStdString() << "\" is light on pale grey";
  }
  EXPECT_GT(labels, 0);
  WinDestroyWindow(dlg);

  // A list with the queue view's background: its rows' text.
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SIZEBORDER, 0, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Queue View", 0, 0, 0, 0, 0, 0, HWND_TOP, 0,
                               &fcd, nullptr);
  HWND cnr = WinCreateWindow(frame, WC_CONTAINER, nullptr, WS_VISIBLE | 0x6C, 0, 0, 0, 0, frame,
                             HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
  ASSERT_TRUE(cnr);
  ULONG grey = 0x00CCCCCC;
  WinSetPresParam(cnr, PP_BACKGROUNDCOLOR, 4, &grey);
  auto* f = static_cast<PFIELDINFO>(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(1), 0));
  f->flData = CFA_STRING;
  f->pTitleData = const_cast<char*>("Song Name");
  f->offStruct = offsetof(MINIRECORDCORE, pszIcon);
  FIELDINFOINSERT fii{sizeof fii, reinterpret_cast<PFIELDINFO>(CMA_END), TRUE, 1};
  WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, f, &fii);
  CNRINFO ci{};
  ci.cb = sizeof ci;
  ci.flWindowAttr = CV_DETAIL | CA_DETAILSVIEWTITLES;
  WinSendMsg(cnr, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
  auto* rec = static_cast<PMINIRECORDCORE>(WinSendMsg(cnr, CM_ALLOCRECORD, 0, MPFROMLONG(1)));
  rec->pszIcon = const_cast<PSZ>("Some song.mp3");
  RECORDINSERT ri{sizeof ri, reinterpret_cast<PMINIRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 1};
  WinSendMsg(cnr, CM_INSERTRECORD, rec, &ri);
  WinSetWindowPos(frame, HWND_TOP, 50, 50, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  auto* tree = tw::qt::WidgetOf(cnr)->findChild<QTreeView*>();
  ASSERT_TRUE(tree);
  QApplication::processEvents();
  // The row is not selected: the text itself is what is dark.
  tree->clearSelection();
  QRect row = tree->visualRect(tree->model()->index(0, 0));
  row.setLeft(row.left() + 20);  // past the icon
  int least = Darkest(tree->viewport()->grab().toImage(), row);
  EXPECT_LT(least, 100) << "the row's text is light on the list's grey";
  WinDestroyWindow(frame);
}

}  // namespace
