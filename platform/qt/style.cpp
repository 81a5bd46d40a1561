// The toolkit's style: the platform's own, except for the standard icons Qt
// makes from its own pictures. Qt hands those to QIcon by file name, and an
// image read by name asks every image plugin whether it reads PNG before
// the built-in reader does: each plugin is loaded, with its codec library,
// and stays for the life of the process. Here the same pictures are read as
// the PNGs they are. With a desktop icon theme the style's own icons (the
// theme's) are used as before.
#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>

#include "platform/qt/qtinternal.h"

namespace tw::qt {
namespace {

// One of Qt's pictures ("file" for file-16.png ...) at its sizes up to
// cxMax, for the given state; false if none could be read.
bool AddPictures(QIcon* icon, const char* name, QIcon::State state, int cxMax) {
  bool fAny = false;
  for (int size : {16, 32, 128}) {
    if (size > cxMax) break;
    QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                            .arg(QLatin1String(name))
                            .arg(size),
                        "png");
    reader.setAutoDetectImageFormat(false);
    QImage img = reader.read();
    if (img.isNull()) continue;
    icon->addPixmap(QPixmap::fromImage(std::move(img)), QIcon::Normal, state);
    fAny = true;
  }
  return fAny;
}

// The icons Qt's style makes from its pictures: the picture, the one for the
// "on" state (an open folder) and the largest size it uses.
struct Pictures {
  QStyle::StandardPixmap sp;
  const char* name;
  const char* nameOn;
  int cxMax;
};
constexpr Pictures kPictures[] = {
    {QStyle::SP_DirIcon, "dirclosed", "diropen", 128},
    {QStyle::SP_DirClosedIcon, "dirclosed", "diropen", 128},
    {QStyle::SP_DirHomeIcon, "dirclosed", "diropen", 128},
    {QStyle::SP_DirOpenIcon, "diropen", nullptr, 16},
    {QStyle::SP_DirLinkIcon, "dirlink", nullptr, 16},
    {QStyle::SP_FileIcon, "file", nullptr, 128},
    {QStyle::SP_FileLinkIcon, "filelink", nullptr, 128},
    {QStyle::SP_ComputerIcon, "computer", nullptr, 16},
    {QStyle::SP_DesktopIcon, "desktop", nullptr, 16},
    {QStyle::SP_TrashIcon, "trash", nullptr, 128},
    {QStyle::SP_DriveHDIcon, "harddrive", nullptr, 16},
    {QStyle::SP_DriveFDIcon, "floppy", nullptr, 16},
    {QStyle::SP_DriveCDIcon, "cdr", nullptr, 128},
    {QStyle::SP_DriveNetIcon, "networkdrive", nullptr, 16},
    {QStyle::SP_FileDialogToParent, "up", nullptr, 128},
    {QStyle::SP_FileDialogNewFolder, "newdirectory", nullptr, 128},
    {QStyle::SP_FileDialogDetailedView, "viewdetailed", nullptr, 128},
    {QStyle::SP_FileDialogListView, "viewlist", nullptr, 128},
    {QStyle::SP_DialogOpenButton, "standardbutton-open", nullptr, 128},
    {QStyle::SP_DialogSaveButton, "standardbutton-save", nullptr, 128},
    {QStyle::SP_DialogOkButton, "standardbutton-ok", nullptr, 128},
    {QStyle::SP_DialogCancelButton, "standardbutton-cancel", nullptr, 128},
    {QStyle::SP_DialogCloseButton, "standardbutton-close", nullptr, 128},
    {QStyle::SP_DialogHelpButton, "standardbutton-help", nullptr, 128},
};

class PlainIconStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap sp, const QStyleOption* opt,
                     const QWidget* widget) const override {
    // The generic desktop's theme ("hicolor") has none of these icons.
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != QLatin1String("hicolor"))
      return QProxyStyle::standardIcon(sp, opt, widget);
    const bool fRtl =
        (opt ? opt->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
    QIcon icon;
    bool fOk = false;
    if (sp == SP_ArrowBack || sp == SP_ArrowForward) {
      fOk = AddPictures(&icon, (sp == SP_ArrowBack) != fRtl ? "left" : "right", QIcon::Off, 128);
    } else {
      for (const Pictures& p : kPictures)
        if (p.sp == sp) {
          fOk = AddPictures(&icon, p.name, QIcon::Off, p.cxMax) &&
                (!p.nameOn || AddPictures(&icon, p.nameOn, QIcon::On, p.cxMax));
          break;
        }
    }
    return fOk ? icon : QProxyStyle::standardIcon(sp, opt, widget);
  }
};

}  // namespace

void InstallToolkitStyle() {
  QApplication::setStyle(new PlainIconStyle);
}

void InstallToolkitPalette() {
  // The layer's windows keep the platform's light look on any desktop: their
  // backgrounds (pale grey dialogs, the program's own colours) are fixed, and
  // a dark desktop palette would put its light text on them. A desktop theme
  // also gives palettes to kinds of widgets, which win over the
  // application's; those are replaced as well.
  // The colours of the toolkit's light palette: Fusion's grey with black
  // text, and its blue selection.
  QPalette pal(QColor(0xEF, 0xEF, 0xEF));
  pal.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
  pal.setColor(QPalette::HighlightedText, Qt::white);
  QApplication::setPalette(pal);
  for (const char* cls :
       {"QAbstractButton", "QToolButton", "QCheckBox", "QRadioButton", "QHeaderView",
        "QAbstractItemView", "QMessageBoxLabel", "QTabBar", "QLabel", "QGroupBox", "QMenu",
        "QMenuBar", "QTextEdit", "QTextControl", "QLineEdit", "QComboBox", "QAbstractSpinBox"})
    QApplication::setPalette(pal, cls);
}

}  // namespace tw::qt
