// The file dialog: a QFileDialog (Qt's own, not the desktop's, so that it
// behaves the same everywhere), modal to its owner while the core's message
// loop keeps running. Patterns match in any case; "*.EXE" lists the files
// the user may run. Paths go in and out in drive form.
// Not done: the drive list, extended-attribute types, dialog procedures.
//
// Memory: what the dialog loads stays with the process after it closes, so
// it loads little. Its icons are the style's, its type names come from the
// file names (no MIME database), and what it cached is given back once it
// is gone.
#include "platform/core/filedlg.h"

#include <malloc.h>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QThreadPool>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/qt/qtinternal.h"

namespace tw::qt {
namespace {

// Whether name matches the wildcard pattern ('*' any run, '?' any one
// character) in any case.
bool MatchesInAnyCase(QStringView name, QStringView pattern) {
  qsizetype n = 0, p = 0, nStar = -1, pStar = -1;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      pStar = p++;
      nStar = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
      ++p;
      ++n;
    } else if (pStar >= 0) {
      p = pStar + 1;
      n = ++nStar;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// A file's size as the file model writes it ("512 bytes", "3.25 MiB"),
// without its power of 1024 from the maths library, whose code and tables
// would stay in memory after the dialog.
QString SizeText(qint64 bytes) {
  static const char* const kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  const QLocale loc;
  int power = 0;
  for (quint64 left = static_cast<quint64>(std::max<qint64>(bytes, 0)); left >= 1024; left >>= 10)
    ++power;
  QString number =
      power == 0
          ? loc.toString(bytes)
          : loc.toString(static_cast<double>(bytes) / static_cast<double>(1ULL << (10 * power)),
                         'f', 2);
  return number + QLatin1Char(' ') + QLatin1String(kUnits[power]);
}

// What the lists show: folders, and the files the patterns name (in any
// case) or, for programs, the files the user may run. The file model is
// given no name filters: it would match every name with a regular
// expression, and the regex engine's code would stay in memory after the
// dialog. Sorting is the file model's own (folders first, then names).
class ListedFiles : public QSortFilterProxyModel {
 public:
  ListedFiles(QObject* parent, const std::vector<std::string>& patterns, bool fPrograms)
      : QSortFilterProxyModel(parent), fPrograms_(fPrograms) {
    for (const std::string& p : patterns) patterns_ << QString::fromStdString(p);
  }
  void sort(int column, Qt::SortOrder order) override {
    if (sourceModel()) sourceModel()->sort(column, order);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
    if (fs && index.column() == 1 && role == Qt::DisplayRole) {
      QModelIndex source = mapToSource(index);
      return fs->isDir(source) ? QString() : SizeText(fs->size(source));
    }
    return QSortFilterProxyModel::data(index, role);
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!fs) return true;
    QModelIndex index = fs->index(row, 0, parent);
    if (fs->isDir(index)) return true;
    if (fPrograms_) return fs->fileInfo(index).isExecutable();
    if (patterns_.isEmpty()) return true;
    const QString name = fs->fileName(index);
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&](const QString& p) { return MatchesInAnyCase(name, p); });
  }

 private:
  QStringList patterns_;
  bool fPrograms_;
};

// The style's folder and file icons, and types named by the file names
// ("mp3 File"). The dialog's file-information thread calls it: everything
// it hands out is made beforehand, on the GUI thread.
class PlainIcons : public QAbstractFileIconProvider {
 public:
  PlainIcons() {
    QStyle* st = QApplication::style();
    folder_ = st->standardIcon(QStyle::SP_DirIcon);
    file_ = st->standardIcon(QStyle::SP_FileIcon);
    drive_ = st->standardIcon(QStyle::SP_DriveHDIcon);
    computer_ = st->standardIcon(QStyle::SP_ComputerIcon);
  }
  QIcon icon(IconType type) const override {
    switch (type) {
      case Computer: return computer_;
      case Drive: return drive_;
      case Folder:
      case Desktop:
      case Trashcan:
      case Network: return folder_;
      case File: break;
    }
    return file_;
  }
  QIcon icon(const QFileInfo& fi) const override {
    if (fi.isRoot()) return drive_;
    return fi.isDir() ? folder_ : file_;
  }
  QString type(const QFileInfo& fi) const override {
    if (fi.isRoot()) return QStringLiteral("Drive");
    if (fi.isDir()) return QStringLiteral("Folder");
    if (!fi.suffix().isEmpty()) return fi.suffix() + QStringLiteral(" File");
    return QStringLiteral("File");
  }

 private:
  QIcon folder_, file_, drive_, computer_;
};

// The widths the size, type and date columns need for what they can show
// (the longest month, the widest size, the types of the listed patterns),
// and the least width wanted for the name.
struct ColumnWidths {
  int cxName = 0, cxSize = 0, cxType = 0, cxDate = 0;
  int Total() const { return cxName + cxSize + cxType + cxDate; }
};

ColumnWidths WantedColumns(QTreeView* tree, const std::vector<std::string>& patterns) {
  QHeaderView* header = tree->header();
  const QFontMetrics fm(tree->font());
  // Headers are measured in bold: a highlighted section is drawn so.
  QFont fontHeader = header->font();
  fontHeader.setBold(true);
  const QFontMetrics fmHeader(fontHeader);
  QStyle* st = tree->style();
  const int pad = 2 * (st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                       st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
  auto wide = [&](int col, const QStringList& samples) {
    int cx = fmHeader.horizontalAdvance(tree->model()->headerData(col, Qt::Horizontal).toString()) +
             st->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    for (const QString& s : samples) cx = std::max(cx, fm.horizontalAdvance(s));
    return cx + pad;
  };
  const QLocale loc;
  QStringList dates, types{QStringLiteral("Folder"), QStringLiteral("M3U8 File")};
  for (int m = 1; m <= 12; ++m)
    dates << loc.toString(QDateTime(QDate(2028, m, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
  for (const std::string& p : patterns)
    if (p.size() > 2 && p.compare(0, 2, "*.") == 0)
      types << QString::fromStdString(p.substr(2)).toUpper() + QStringLiteral(" File");
  ColumnWidths c;
  c.cxName = fm.horizontalAdvance(QLatin1Char('x')) * 36;
  c.cxSize = wide(1, {SizeText(1023LL * 1024 * 1024 + 1000 * 1024)});
  c.cxType = wide(2, types);
  c.cxDate = wide(3, dates);
  return c;
}

int ScreenWidth(QWidget& w) {
  return w.screen() ? w.screen()->availableGeometry().width() : 1024;
}

// Before the dialog shows: wide enough for the columns, within the screen.
// The places beside the list and the margins take about 160 pixels; once
// shown, FitColumns corrects the width to what the list really got.
void SizeForColumns(QFileDialog& dlg, const ColumnWidths& c) {
  int cx = std::min(std::max(dlg.width(), c.Total() + 160), ScreenWidth(dlg) * 9 / 10);
  int cyScreen = dlg.screen() ? dlg.screen()->availableGeometry().height() : 768;
  int cy = std::min(std::max(dlg.height(), cx * 2 / 3), cyScreen * 9 / 10);
  dlg.resize(cx, cy);
}

// Once shown: size, type and date as wide as they need; the name takes the
// rest, and whatever the list gains or loses later (a scroll bar, the user
// making the dialog larger).
void FitColumns(QFileDialog& dlg, QTreeView* tree, const ColumnWidths& c) {
  // A list not shown (the icon view was left on) has no width to go by.
  int cxView = tree->viewport()->width();
  if (tree->isVisible() && cxView < c.Total())
    dlg.resize(std::min(dlg.width() + c.Total() - cxView, ScreenWidth(dlg) * 9 / 10), dlg.height());
  QHeaderView* header = tree->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->resizeSection(1, c.cxSize);
  header->resizeSection(2, c.cxType);
  header->resizeSection(3, c.cxDate);
}

// Qt keeps the dialog's header in the settings all its programs share:
// leave it there as plain widths.
void UnfitColumns(QTreeView* tree) {
  QHeaderView* header = tree->header();
  header->setSectionResizeMode(0, QHeaderView::Interactive);
  header->setStretchLastSection(true);
}

// While the dialog is there, one pool thread takes the parts of large
// paints Qt hands to its thread pool (otherwise a thread per core, each with
// its stack and heap kept). Once the dialog is gone: the pool's threads end
// (idle, they would stay for half a minute), and what the dialog left cached
// is given back: icon pixmaps and free heap pages.
struct GiveBack {
  GiveBack() : cPoolThreads(QThreadPool::globalInstance()->maxThreadCount()) {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
  }
  int cPoolThreads;
  GiveBack(const GiveBack&) = delete;
  GiveBack& operator=(const GiveBack&) = delete;
  ~GiveBack() {
    QPixmapCache::clear();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(cPoolThreads);
    malloc_trim(0);
  }
};

// Qt's header measures its sections in bold, which loads a bold face for
// that alone (the header never draws bold here). A font chosen by its style
// name keeps to that face, bold or not (bold is then made by emboldening
// it), so while the dialog is there headers get the application font so
// chosen: the same face, drawn the same.
struct PlainHeaderFont {
  PlainHeaderFont() : font(QApplication::font("QHeaderView")) {
    QFont f = font;
    f.setStyleName(QFontInfo(font).styleName());
    QApplication::setFont(f, "QHeaderView");
  }
  PlainHeaderFont(const PlainHeaderFont&) = delete;
  PlainHeaderFont& operator=(const PlainHeaderFont&) = delete;
  ~PlainHeaderFont() { QApplication::setFont(font, "QHeaderView"); }
  QFont font;
};

bool ShowFileDialog(const FileDialogRequest& req, FileDialogAnswer* ans) {
  StartToolkit();
  if (!QApplication::instance()) return false;
  QWidget* owner = nullptr;
  if (QWidget* w = WidgetOf(req.hwndOwner)) owner = w->window();
  GiveBack giveBack;  // runs after the dialog and its icons are gone
  PlainHeaderFont headerFont;
  PlainIcons icons;  // outlives the dialog that uses it
  QFileDialog dlg(owner);
  dlg.setObjectName(QStringLiteral("twFileDialog"));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setIconProvider(&icons);
  bool fSave = (req.fl & FDS_SAVEAS_DIALOG) != 0;
  dlg.setAcceptMode(fSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(fSave                        ? QFileDialog::AnyFile
                  : (req.fl & FDS_MULTIPLESEL) ? QFileDialog::ExistingFiles
                                               : QFileDialog::ExistingFile);
  dlg.setWindowTitle(
      QString::fromStdString(req.title.empty() ? (fSave ? "Save As" : "Open") : req.title));
  if (!req.okButton.empty())
    dlg.setLabelText(QFileDialog::Accept, QString::fromStdString(req.okButton));
  dlg.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);

  std::string strHost;
  if (dos::DriveToHost(req.directory, &strHost) == NO_ERROR)
    dlg.setDirectory(QString::fromStdString(strHost));
  // Names are matched as the platform does: in any case.
  dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
  // "*.EXE" asks for programs. Programs on the host carry no such name:
  // those are the files the user may run (and any named *.exe).
  bool fPrograms = !req.patterns.empty();
  for (const std::string& p : req.patterns)
    fPrograms &=
        QString::fromStdString(p).compare(QLatin1String("*.EXE"), Qt::CaseInsensitive) == 0;
  auto* listed = new ListedFiles(&dlg, req.patterns, fPrograms);
  dlg.setProxyModel(listed);
  // The list of types shows the patterns; the proxy does the matching. The
  // file model's name filters ("*", the dialog's own) are taken away.
  dlg.setNameFilters({});
  if (auto* fs = dlg.findChild<QFileSystemModel*>()) fs->setNameFilters({});
  if (auto* types = dlg.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    QStringList patterns;
    for (const std::string& p : req.patterns) patterns << QString::fromStdString(p);
    if (fPrograms)
      types->addItem(QStringLiteral("Programs (*)"));
    else if (!patterns.isEmpty())
      types->addItem(patterns.join(QLatin1Char(' ')));
  }
  if (!req.fileName.empty()) dlg.selectFile(QString::fromStdString(req.fileName));

  // "Choose Folder": the folder selected in the list, else the one shown.
  QString strFolder;
  if (!fSave && (req.fl & FDS_FOLDER_OK)) {
    if (auto* box = dlg.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
      QPushButton* folder =
          box->addButton(QStringLiteral("Choose &Folder"), QDialogButtonBox::ActionRole);
      folder->setObjectName(QStringLiteral("twChooseFolder"));
      QObject::connect(folder, &QPushButton::clicked, &dlg, [&dlg, &strFolder] {
        strFolder = dlg.directory().absolutePath();
        for (const QString& f : dlg.selectedFiles())
          if (QFileInfo(f).isDir()) {
            strFolder = f;
            break;
          }
        static_cast<QDialog&>(dlg).done(QDialog::Accepted);
      });
    }
  }

  auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
  ColumnWidths columns;
  if (tree) {
    columns = WantedColumns(tree, req.patterns);
    SizeForColumns(dlg, columns);
  }
  bool fDone = false;
  QObject::connect(&dlg, &QDialog::finished, [&fDone] {
    fDone = true;
    WinPostMsg(0, WM_NULL, nullptr, nullptr);  // lets WinGetMsg return
  });
  dlg.open();
  if (tree) FitColumns(dlg, tree, columns);
  QMSG qmsg;
  while (!fDone) {
    if (!WinGetMsg(0, &qmsg, 0, 0, 0)) {
      dlg.close();
      if (tree) UnfitColumns(tree);
      WinPostMsg(0, WM_QUIT, qmsg.mp1, qmsg.mp2);  // the outer loop ends too
      ans->fOk = false;
      return true;
    }
    WinDispatchMsg(0, &qmsg);
  }
  if (tree) UnfitColumns(tree);
  ans->fOk = dlg.result() == QDialog::Accepted;
  if (!ans->fOk) return true;
  QStringList chosen = strFolder.isEmpty() ? dlg.selectedFiles() : QStringList{strFolder};
  for (const QString& f : chosen)
    if (dos::HasDriveForm(f.toStdString()))  // otherwise it would name another file
      ans->files.push_back(dos::HostToDrive(f.toStdString()));
  return true;
}

struct Registrar {
  Registrar() {
    setFileDialogShower(ShowFileDialog);
    // The dialog's name patterns are the only regular expressions here:
    // compiling them to machine code costs more memory than it saves time.
    // Set before any thread starts, and only when the user has not chosen.
    setenv("QT_ENABLE_REGEXP_JIT", "0", 0);
  }
} g_registrar;

}  // namespace
}  // namespace tw::qt
