// The file dialog: a QFileDialog (Qt's own, not the desktop's, so that it
// behaves the same everywhere), modal to its owner while the core's message
// loop keeps running. Patterns match in any case; "*.EXE" lists the files
// the user may run. Paths go in and out in drive form.
// Not done: the drive list, extended-attribute types, dialog procedures.
#include "platform/core/filedlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <string>

#include "platform/dos/paths.h"
#include "platform/qt/qtinternal.h"

namespace tw::qt {
namespace {

// Directories, and the files the user may run.
class ProgramsOnly : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!fs) return true;
    QFileInfo fi = fs->fileInfo(fs->index(row, 0, parent));
    return fi.isDir() || fi.isExecutable();
  }
};

bool ShowFileDialog(const FileDialogRequest& req, FileDialogAnswer* ans) {
  StartToolkit();
  if (!QApplication::instance()) return false;
  QWidget* owner = nullptr;
  if (QWidget* w = WidgetOf(req.hwndOwner)) owner = w->window();
  QFileDialog dlg(owner);
  dlg.setObjectName(QStringLiteral("twFileDialog"));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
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
  if (fPrograms) {
    dlg.setProxyModel(new ProgramsOnly(&dlg));
    dlg.setNameFilter(QStringLiteral("Programs (*)"));
  } else if (!req.patterns.empty()) {
    QStringList patterns;
    for (const std::string& p : req.patterns) patterns << QString::fromStdString(p);
    dlg.setNameFilter(patterns.join(QLatin1Char(' ')));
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

  bool fDone = false;
  QObject::connect(&dlg, &QDialog::finished, [&fDone] {
    fDone = true;
    WinPostMsg(0, WM_NULL, nullptr, nullptr);  // lets WinGetMsg return
  });
  dlg.open();
  QMSG qmsg;
  while (!fDone) {
    if (!WinGetMsg(0, &qmsg, 0, 0, 0)) {
      dlg.close();
      WinPostMsg(0, WM_QUIT, qmsg.mp1, qmsg.mp2);  // the outer loop ends too
      ans->fOk = false;
      return true;
    }
    WinDispatchMsg(0, &qmsg);
  }
  ans->fOk = dlg.result() == QDialog::Accepted;
  if (!ans->fOk) return true;
  QStringList chosen = strFolder.isEmpty() ? dlg.selectedFiles() : QStringList{strFolder};
  for (const QString& f : chosen)
    if (dos::HasDriveForm(f.toStdString()))  // otherwise it would name another file
      ans->files.push_back(dos::HostToDrive(f.toStdString()));
  return true;
}

struct Registrar {
  Registrar() { setFileDialogShower(ShowFileDialog); }
} g_registrar;

}  // namespace
}  // namespace tw::qt
