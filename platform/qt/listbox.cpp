// Widgets of WC_LISTBOX: a list widget showing the core's items and
// selection, with a horizontal scroll bar for LS_HORZSCROLL. User selections
// and Enter or a double click go to the core.
#include <QListWidget>

#include "platform/qt/stdcontrol.h"

namespace tw::qt {
namespace {

class ListBoxControl : public StdControl {
 public:
  QWidget* create(HWND hwnd, QWidget* parent) override {
    auto* l = new QListWidget(parent);
    bool multiple = Info(hwnd).style & (LS_MULTIPLESEL | LS_EXTENDEDSEL);
    l->setSelectionMode(multiple ? QAbstractItemView::MultiSelection
                                 : QAbstractItemView::SingleSelection);
    // Long items scroll sideways only where the style asks for it; otherwise
    // they are cut at the right edge, as the platform draws them.
    bool horz = Info(hwnd).style & LS_HORZSCROLL;
    l->setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    l->setTextElideMode(Qt::ElideNone);
    l->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QObject::connect(l, &QListWidget::itemPressed, l, [hwnd, l](QListWidgetItem* item) {
      core::ListBoxUserSelect(hwnd, l->row(item));
    });
    QObject::connect(l, &QListWidget::currentRowChanged, l, [hwnd, l, multiple](int row) {
      // Moving with the keyboard selects in a single-selection list.
      if (!multiple && !l->property("twRefreshing").toBool() && row >= 0 &&
          !core::ListBoxItems(hwnd).at(row).selected)
        core::ListBoxUserSelect(hwnd, row);
    });
    QObject::connect(l, &QListWidget::itemActivated, l,
                     [hwnd](QListWidgetItem*) { core::ListBoxUserEnter(hwnd); });
    refresh(hwnd, l);
    return l;
  }

  void refresh(HWND hwnd, QWidget* w) override {
    auto* l = qobject_cast<QListWidget*>(w);
    if (!l) return;
    std::vector<core::ListBoxItem> items = core::ListBoxItems(hwnd);
    l->setProperty("twRefreshing", true);
    bool same = l->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < l->count(); ++i)
      same = l->item(i)->text() == QString::fromStdString(items[i].text);
    if (!same) {
      l->clear();
      for (auto& it : items) l->addItem(QString::fromStdString(it.text));
    }
    for (int i = 0; i < l->count(); ++i) {
      l->item(i)->setSelected(items[i].selected);
      if (items[i].selected && l->currentRow() != i)
        l->setCurrentRow(i, QItemSelectionModel::NoUpdate);
    }
    l->setProperty("twRefreshing", false);
  }
};

ListBoxControl g_listbox;

}  // namespace

TW_STD_CONTROL(WC_LISTBOX, g_listbox)

}  // namespace tw::qt
