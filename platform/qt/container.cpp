// Widgets of WC_CONTAINER: a details list (a tree view over a table model)
// that shows the records and columns the core keeps. The model reads rows
// from the core on demand and follows the core's row changes one by one, so
// adding a row to a long list costs only that row. Clicks, Enter, the
// context menu and the selection go back to the core.
// Not done: views other than details, a split details view (the split bar
// position is kept, not shown), CFA_BITMAPORICON and CFA_OWNER columns.
#include "platform/core/container.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTreeView>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <unordered_map>

#include "platform/core/controls.h"
#include "platform/qt/qtinternal.h"

namespace tw::qt {
namespace {

Qt::Alignment AlignmentOf(ULONG fl) {
  Qt::Alignment a = (fl & CFA_RIGHT)    ? Qt::AlignRight
                    : (fl & CFA_CENTER) ? Qt::AlignHCenter
                                        : Qt::AlignLeft;
  a |= (fl & CFA_TOP) ? Qt::AlignTop : (fl & CFA_BOTTOM) ? Qt::AlignBottom : Qt::AlignVCenter;
  return a;
}

class CnrModel : public QAbstractTableModel {
 public:
  explicit CnrModel(HWND hwnd, QObject* parent) : QAbstractTableModel(parent), hwnd_(hwnd) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(core::ContainerRecordCount(hwnd_));
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(cols_.size());
  }

  PMINIRECORDCORE Record(int row) const {
    return row < 0 ? nullptr : core::ContainerRecord(hwnd_, static_cast<size_t>(row));
  }
  const std::vector<core::ContainerColumn>& Columns() const { return cols_; }

  QString Text(PMINIRECORDCORE rec, int col) const {
    return ShownText(QString::fromStdString(core::ContainerCellText(rec, cols_[col])));
  }

  QIcon Icon(HPOINTER hptr) const {
    auto it = icons_.find(hptr);
    if (it != icons_.end()) return it.value();
    QImage img = PointerImage(hptr);
    QIcon icon = img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
    icons_.insert(hptr, icon);
    return icon;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.column() >= static_cast<int>(cols_.size())) return {};
    PMINIRECORDCORE rec = Record(index.row());
    if (!rec) return {};
    switch (role) {
      case Qt::DisplayRole: return Text(rec, index.column());
      case Qt::DecorationRole:
        if (index.column() == 0 && rec->hptrIcon) return Icon(rec->hptrIcon);
        return {};
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(cols_[index.column()].flData));
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || section < 0 || section >= static_cast<int>(cols_.size())) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(cols_[section].title);
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(AlignmentOf(cols_[section].flTitle));
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  // The columns may have changed: a reset only when they did.
  bool TakeColumns() {
    std::vector<core::ContainerColumn> now = core::ContainerColumns(hwnd_);
    bool same = now.size() == cols_.size();
    for (size_t i = 0; same && i < now.size(); ++i)
      same = now[i].field == cols_[i].field && now[i].title == cols_[i].title &&
             now[i].flData == cols_[i].flData && now[i].offStruct == cols_[i].offStruct &&
             now[i].cxWidth == cols_[i].cxWidth && now[i].flTitle == cols_[i].flTitle;
    if (same) return false;
    beginResetModel();
    cols_ = std::move(now);
    endResetModel();
    return true;
  }

  using QAbstractTableModel::beginInsertRows;
  using QAbstractTableModel::beginRemoveRows;
  using QAbstractTableModel::endInsertRows;
  using QAbstractTableModel::endRemoveRows;

 private:
  HWND hwnd_;
  std::vector<core::ContainerColumn> cols_;
  mutable QHash<HPOINTER, QIcon> icons_;
};

// The list: no selection by the right button (it only asks for the menu),
// source emphasis as a dashed outline, column separators.
class CnrTree : public QTreeView {
 public:
  CnrTree(HWND hwnd, QWidget* parent) : QTreeView(parent), hwnd_(hwnd) {}
  bool sourceOnContainer = false;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) return;
    QTreeView::mousePressEvent(e);
  }

  // Taking the focus marks the first row as the cursor's without selecting it.
  void focusInEvent(QFocusEvent* e) override {
    if (!currentIndex().isValid() && model()->rowCount() > 0)
      selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    QTreeView::focusInEvent(e);
  }

  void contextMenuEvent(QContextMenuEvent* e) override {
    QWidget* cnr = parentWidget();
    QPoint p = viewport()->mapTo(cnr, e->pos());
    bool pointer = e->reason() != QContextMenuEvent::Keyboard;
    WinPostMsg(hwnd_, WM_CONTEXTMENU, MPFROM2SHORT(p.x(), cnr->height() - 1 - p.y()),
               MPFROMSHORT(pointer));
    e->accept();
  }

  void drawRow(QPainter* p, const QStyleOptionViewItem& opt,
               const QModelIndex& index) const override {
    QTreeView::drawRow(p, opt, index);
    auto* m = static_cast<const CnrModel*>(model());
    const auto& cols = m->Columns();
    p->save();
    p->setPen(palette().color(QPalette::Mid));
    for (int c = 0; c + 1 < static_cast<int>(cols.size()); ++c)
      if (cols[c].flData & CFA_SEPARATOR) {
        int x = columnViewportPosition(c) + columnWidth(c) - 1;
        p->drawLine(x, opt.rect.top(), x, opt.rect.bottom());
      }
    PMINIRECORDCORE rec = m->Record(index.row());
    if (rec && (rec->flRecordAttr & CRA_SOURCE)) {
      QPen pen(palette().color(QPalette::Text));
      pen.setStyle(Qt::DotLine);
      p->setPen(pen);
      p->drawRect(opt.rect.adjusted(0, 0, -1, -1));
    }
    p->restore();
  }

  void paintEvent(QPaintEvent* e) override {
    QTreeView::paintEvent(e);
    if (!sourceOnContainer) return;
    QPainter p(viewport());
    QPen pen(palette().color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
  }

 private:
  HWND hwnd_;
};

class CnrWidget : public QWidget {
 public:
  CnrWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    title_ = new QLabel(this);
    title_->setContentsMargins(4, 2, 4, 2);
    line_ = new QFrame(this);
    line_->setFrameShape(QFrame::HLine);
    line_->setFrameShadow(QFrame::Sunken);
    tree = new CnrTree(hwnd, this);
    model = new CnrModel(hwnd, tree);
    tree->setModel(model);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setUniformRowHeights(true);  // a long list is laid out without reading it
    tree->setAllColumnsShowFocus(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    core::WindowInfo info;
    core::QueryWindowInfo(hwnd, &info);
    tree->setSelectionMode((info.style & (CCS_MULTIPLESEL | CCS_EXTENDSEL))
                               ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
    tree->header()->setSectionsMovable(false);
    tree->header()->setStretchLastSection(true);
    tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    box->addWidget(title_);
    box->addWidget(line_);
    box->addWidget(tree);
    setFocusProxy(tree);
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, tree,
                     [this] { UserSelected(); });
    QObject::connect(tree, &QAbstractItemView::activated, tree, [this](const QModelIndex& i) {
      core::ContainerUserEnter(hwnd_, model->Record(i.row()));
    });
    Relayout();
  }

  // Settings, columns or the container's emphasis changed.
  void Relayout() {
    core::ContainerSettings s = core::ContainerQuerySettings(hwnd_);
    bool showTitle = s.flWindowAttr & CA_CONTAINERTITLE;
    title_->setText(QString::fromStdString(s.title));
    title_->setAlignment((s.flWindowAttr & CA_TITLERIGHT)    ? Qt::AlignRight
                         : (s.flWindowAttr & CA_TITLECENTER) ? Qt::AlignHCenter
                                                             : Qt::AlignLeft);
    title_->setVisible(showTitle);
    line_->setVisible(showTitle && (s.flWindowAttr & CA_TITLESEPARATOR));
    tree->setHeaderHidden(!(s.flWindowAttr & CA_DETAILSVIEWTITLES));
    if (tree->sourceOnContainer != s.sourceOnContainer) {
      tree->sourceOnContainer = s.sourceOnContainer;
      tree->viewport()->update();
    }
    if (model->TakeColumns()) {
      ForgetAdvances();
      widths_.assign(model->Columns().size(), 0);
      Measure(0, model->rowCount(QModelIndex()));
    }
  }

  // Rows first..last-1 are going out. A column of width 0 that the last of
  // its widest rows leaves is measured anew once they have gone; when all
  // rows go, every column goes back to its title.
  void NoteRemoving(int first, int last) {
    remeasure_ = last - first >= model->rowCount(QModelIndex());
    if (remeasure_) return;
    const auto& cols = model->Columns();
    QFontMetrics fm(tree->font());
    const int pad = Pad(), icon = IconWidth();
    for (size_t c = 0; c < cols.size() && c < widest_.size(); ++c) {
      if (cols[c].cxWidth || widest_[c] <= 0) continue;
      for (int r = first; r < last; ++r) {
        PMINIRECORDCORE rec = model->Record(r);
        QString text = model->Text(rec, static_cast<int>(c));
        int extra = pad + Extra(rec, c, icon), bound = AdvanceBound(text);
        if (bound >= 0 && bound + extra < widths_[c]) continue;  // not one of the widest
        if (fm.horizontalAdvance(text) + extra == widths_[c]) --widest_[c];
      }
      if (widest_[c] <= 0) remeasure_ = true;
    }
  }
  void Removed() {
    if (!remeasure_) return;
    remeasure_ = false;
    widths_.assign(model->Columns().size(), 0);
    Measure(0, model->rowCount(QModelIndex()));
  }

  // Columns of width 0 grow to the widest text seen: the titles and the
  // rows first..last-1 (only the rows that came in, never the whole list).
  // Each keeps the number of its rows that are that wide (-1: the title is).
  void Measure(int first, int last) {
    const auto& cols = model->Columns();
    if (cols.empty()) return;
    const size_t n = cols.size();
    widths_.resize(n, 0);
    widest_.resize(n, -1);
    QFontMetrics fm(tree->font());
    QFontMetrics hfm(tree->header()->font());
    const int pad = Pad(), icon = IconWidth();
    // Row by row, each text shaped once: a text that another column of the
    // row shows, or that the column showed in the row before (the same
    // player, a fixed text), takes the width found for it.
    std::vector<int> most(n, 0), many(n, 0);
    std::vector<QString> text(n);
    std::vector<int> advance(n, 0);
    lastText_.resize(n);
    lastAdvance_.resize(n, -1);
    for (int r = first; r < last; ++r) {
      PMINIRECORDCORE rec = model->Record(r);
      for (size_t c = 0; c < n; ++c) {
        if (cols[c].cxWidth) continue;
        text[c] = model->Text(rec, static_cast<int>(c));
        int a = -1;
        if (lastAdvance_[c] >= 0 && text[c] == lastText_[c]) a = lastAdvance_[c];
        for (size_t k = 0; a < 0 && k < c; ++k)
          if (!cols[k].cxWidth && text[k] == text[c]) a = advance[k];
        const int extra = Extra(rec, c, icon);
        if (a < 0) {
          // A text that cannot reach the widest row so far needs no shaping.
          int bound = AdvanceBound(text[c]);
          if (bound >= 0 && bound + pad + extra < most[c]) {
            advance[c] = -1;
            continue;
          }
          a = fm.horizontalAdvance(text[c]);
        }
        advance[c] = a;
        int rw = a + pad + extra;
        if (rw > most[c]) {
          most[c] = rw;
          many[c] = 1;
        } else if (rw == most[c]) {
          ++many[c];
        }
      }
      std::swap(text, lastText_);
      std::swap(advance, lastAdvance_);
    }
    for (size_t c = 0; c < n; ++c) {
      int w = widths_[c];
      if (cols[c].cxWidth) {
        w = static_cast<int>(cols[c].cxWidth);
      } else {
        int title = hfm.horizontalAdvance(QString::fromStdString(cols[c].title)) + pad + 8;
        if (w < title) {
          w = title;
          widest_[c] = -1;
        }
        if (most[c] > w) {
          w = most[c];
          widest_[c] = many[c];
        } else if (most[c] == w && widest_[c] >= 0) {
          widest_[c] += many[c];
        }
      }
      if (w != widths_[c]) {
        widths_[c] = w;
        tree->setColumnWidth(static_cast<int>(c), w);
      }
    }
  }

  // Shows the core's selection of rows first..last-1.
  void SyncSelection(int first, int last) {
    syncing_ = true;
    QItemSelectionModel* sm = tree->selectionModel();
    int cols = std::max(model->columnCount(QModelIndex()) - 1, 0);
    for (int r = first; r < last; ++r) {
      PMINIRECORDCORE rec = model->Record(r);
      bool want = rec && (rec->flRecordAttr & CRA_SELECTED);
      QModelIndex i = model->index(r, 0);
      if (sm->isRowSelected(r, QModelIndex()) != want)
        sm->select(QItemSelection(i, model->index(r, cols)),
                   want ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
      if (want && rec->flRecordAttr & CRA_CURSORED)
        sm->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
    syncing_ = false;
  }

  bool event(QEvent* e) override {
    if (e->type() == QEvent::FontChange) {
      ForgetAdvances();
      widths_.assign(model->Columns().size(), 0);
      Measure(0, model->rowCount(QModelIndex()));
    }
    return QWidget::event(e);
  }

  CnrTree* tree;
  CnrModel* model;

 private:
  int Pad() const {
    return 2 * tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 12;
  }
  // The widths kept for the texts measured last belong to one font and one
  // set of columns.
  void ForgetAdvances() {
    lastText_.clear();
    lastAdvance_.clear();
    charAdvance_ = {};
  }
  // An upper bound of the text's advance in the list's font, from its
  // characters' advances one by one; -1 for a text with anything whose
  // shaping could make it wider than that (other scripts, combining marks,
  // controls). Kerning and ligatures make Latin text narrower, if anything;
  // the margin covers a font that kerns a pair apart.
  int AdvanceBound(const QString& s) {
    qreal sum = 0;
    for (QChar ch : s) {
      char16_t u = ch.unicode();
      if (u < 0x20 || u >= charAdvance_.size()) return -1;
      qreal& a = charAdvance_[u];
      if (a <= 0) a = QFontMetricsF(tree->font()).horizontalAdvance(ch);
      sum += a;
    }
    return static_cast<int>(std::ceil(sum * 1.05)) + 2;
  }
  int IconWidth() const { return tree->iconSize().isValid() ? tree->iconSize().width() : 16; }
  // What the first column needs beside a row's text: its icon.
  static int Extra(PMINIRECORDCORE rec, size_t c, int icon) {
    return (c == 0 && rec && rec->hptrIcon) ? icon + 4 : 0;
  }
  void UserSelected() {
    if (syncing_) return;
    QModelIndexList rows = tree->selectionModel()->selectedRows();
    core::ContainerUserSelect(hwnd_, rows.isEmpty() ? nullptr : model->Record(rows.first().row()));
  }

  HWND hwnd_;
  QLabel* title_;
  QFrame* line_;
  std::vector<int> widths_;
  std::vector<int> widest_;  // rows as wide as their column, -1 where the title is
  // Per column, the text measured last and its advance (-1: none yet).
  std::vector<QString> lastText_;
  std::vector<int> lastAdvance_;
  // The advance of each Latin character in the list's font (0: not yet).
  std::array<qreal, 0x250> charAdvance_{};
  bool remeasure_ = false;  // the rows going out were a column's widest
  bool syncing_ = false;
};

std::unordered_map<HWND, QPointer<CnrWidget>> g_widgets;  // GUI thread only

CnrWidget* Find(HWND hwnd) {
  if (!core::IsGuiThread()) return nullptr;
  auto it = g_widgets.find(hwnd);
  return it == g_widgets.end() ? nullptr : it->second.data();
}

class CnrView : public core::ContainerView {
 public:
  void beginInsertRows(HWND hwnd, size_t index, size_t count) override {
    CnrWidget* w = Find(hwnd);
    if (!w) return;
    inserting_ = {static_cast<int>(index), static_cast<int>(index + count)};
    w->model->beginInsertRows(QModelIndex(), inserting_.first, inserting_.second - 1);
  }
  void endInsertRows(HWND hwnd) override {
    CnrWidget* w = Find(hwnd);
    if (!w) return;
    w->model->endInsertRows();
    w->Measure(inserting_.first, inserting_.second);
    w->SyncSelection(inserting_.first, inserting_.second);
  }
  void beginRemoveRows(HWND hwnd, size_t index, size_t count) override {
    CnrWidget* w = Find(hwnd);
    if (!w) return;
    w->NoteRemoving(static_cast<int>(index), static_cast<int>(index + count));
    w->model->beginRemoveRows(QModelIndex(), static_cast<int>(index),
                              static_cast<int>(index + count) - 1);
  }
  void endRemoveRows(HWND hwnd) override {
    CnrWidget* w = Find(hwnd);
    if (!w) return;
    w->model->endRemoveRows();
    w->Removed();
  }
  void rowsChanged(HWND hwnd, size_t index, size_t count) override {
    CnrWidget* w = Find(hwnd);
    if (!w) return;
    int first = static_cast<int>(index), last = static_cast<int>(index + count);
    int cols = std::max(w->model->columnCount(QModelIndex()) - 1, 0);
    emit w->model->dataChanged(w->model->index(first, 0), w->model->index(last - 1, cols));
    w->SyncSelection(first, last);
  }
  void layoutChanged(HWND hwnd) override {
    if (CnrWidget* w = Find(hwnd)) w->Relayout();
  }
  PMINIRECORDCORE recordAt(HWND hwnd, POINTL ptl) override {
    CnrWidget* w = Find(hwnd);
    if (!w) return nullptr;
    QPoint p(ptl.x, w->height() - 1 - ptl.y);
    QPoint vp = w->tree->viewport()->mapFrom(w, p);
    if (!w->tree->viewport()->rect().contains(vp)) return nullptr;
    QModelIndex i = w->tree->indexAt(vp);
    return i.isValid() ? w->model->Record(i.row()) : nullptr;
  }

 private:
  std::pair<int, int> inserting_{0, 0};  // rows first..last-1 going in
};

class ContainerControl : public ControlClass {
 public:
  QWidget* create(HWND hwnd, QWidget* parent) override {
    auto* w = new CnrWidget(hwnd, parent);
    g_widgets[hwnd] = w;
    return w;
  }
  void destroyed(HWND hwnd, QWidget*) override { g_widgets.erase(hwnd); }
};

ContainerControl g_container;
CnrView g_view;

struct Install {
  Install() {
    core::SetContainerView(&g_view);
    core::RegisterControlClasses();
    RegisterControlClass(WC_CONTAINER, &g_container, core::ContainerProc);
  }
} g_install;

}  // namespace
}  // namespace tw::qt
