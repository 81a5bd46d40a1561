// Widget of WC_NOTEBOOK: a page frame filled with the page colour and a row
// of major tabs (at the bottom with BKS_MAJORTABBOTTOM, else at the top).
// The pages' windows are child widgets placed by the core in the page area.
// Not done: status lines, minor tabs, page buttons, back pages, the binding.
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include "platform/qt/stdcontrol.h"

namespace tw::qt {
namespace {

// Tabs of the size BKM_SETDIMENSIONS gave, whatever their text.
class BookTabs : public QTabBar {
 public:
  explicit BookTabs(QWidget* parent) : QTabBar(parent) {}
  QSize tab{80, 24};

 protected:
  QSize tabSizeHint(int) const override { return tab; }
  QSize minimumTabSizeHint(int) const override { return tab; }
};

class BookWidget : public QWidget {
 public:
  explicit BookWidget(QWidget* parent) : QWidget(parent), tabs(new BookTabs(this)) {
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    tabs->setFocusPolicy(Qt::StrongFocus);  // a click on a tab takes the focus
    setFocusProxy(tabs);
  }
  BookTabs* tabs;
  core::NotebookInfo info;
  bool refreshing = false;

  // The page frame in Qt coordinates: the notebook less the tab row.
  QRect frameRect() const {
    QRect r = rect();
    if (info.tabsBottom)
      r.setBottom(r.bottom() - info.tabCy + 1);
    else
      r.setTop(info.tabCy - 1);
    return r;
  }

  void place() {
    QRect f = frameRect();
    int y = info.tabsBottom ? f.bottom() : 0;
    tabs->setGeometry(6, y, std::max(0, width() - 12), info.tabCy);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(this);
    opt.rect = frameRect();
    opt.shape = info.tabsBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth;
    opt.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    opt.tabBarSize = tabs->size();
    opt.selectedTabRect = tabs->tabRect(tabs->currentIndex()).translated(tabs->pos());
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
    QRect page = ToQtRect(info.pageArea, height());
    p.fillRect(page, QColor(ColorRgb(static_cast<LONG>(info.pageColor))));
  }
  void resizeEvent(QResizeEvent*) override { place(); }
};

class NotebookControl : public StdControl {
 public:
  QWidget* create(HWND hwnd, QWidget* parent) override {
    auto* w = new BookWidget(parent);
    QObject::connect(w->tabs, &QTabBar::currentChanged, w, [w, hwnd](int index) {
      if (w->refreshing || index < 0 || index >= static_cast<int>(w->info.pages.size())) return;
      core::NotebookUserTurn(hwnd, w->info.pages[index].id);
    });
    refresh(hwnd, w);
    return w;
  }

  void refresh(HWND hwnd, QWidget* widget) override {
    auto* w = dynamic_cast<BookWidget*>(widget);
    if (!w || !core::NotebookState(hwnd, &w->info)) return;
    w->refreshing = true;
    BookTabs* tabs = w->tabs;
    tabs->tab = QSize(w->info.tabCx, w->info.tabCy);
    tabs->setShape(w->info.tabsBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    int n = static_cast<int>(w->info.pages.size());
    while (tabs->count() > n) tabs->removeTab(tabs->count() - 1);
    while (tabs->count() < n) tabs->addTab(QString());
    int current = -1;
    for (int i = 0; i < n; ++i) {
      const core::NotebookPage& p = w->info.pages[i];
      QString text = ControlText(p.tab);
      if (tabs->tabText(i) != text) tabs->setTabText(i, text);
      if (p.id == w->info.top) current = i;
    }
    if (current >= 0 && tabs->currentIndex() != current) tabs->setCurrentIndex(current);
    // Texts and sizes changed: the tab bar measures its tabs again.
    tabs->setIconSize(tabs->iconSize());
    w->refreshing = false;
    w->place();
    w->update();
  }
};

NotebookControl g_notebook;

}  // namespace

TW_STD_CONTROL(WC_NOTEBOOK, g_notebook)

}  // namespace tw::qt
