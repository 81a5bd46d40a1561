// Files dropped from other programs (a file manager's text/uri-list): every
// top-level window of the program takes drops; DM_DRAGOVER goes to the
// window under the pointer, which accepts with DOR_DROP, and DM_DROP brings
// it the files. The drop is always a copy: the file manager never deletes
// what was dropped here.
// Not done: drags that start in the program, drags between its windows.
#include "platform/core/drag.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/qt/qtinternal.h"

namespace tw::qt {
namespace {

// The drag in progress over one of our windows.
struct DragState {
  std::vector<drag::DragFile> files;
  HWND hwndOver = 0;       // window the last DM_DRAGOVER went to
  bool fAccepted = false;  // and its answer
};

// The local files of a text/uri-list, decoded byte for byte from the list
// itself: QUrl's paths are text, and a name that is not UTF-8 (a Latin-1
// name on disk) would come out of them as another, missing file.
std::vector<drag::DragFile> DraggedFiles(const QMimeData* mime) {
  std::vector<std::string> paths;
  if (!mime) return drag::FilesFromHostPaths(paths);
  const QByteArray list = mime->data(QStringLiteral("text/uri-list"));
  for (const QByteArray& raw : list.split('\n')) {
    QByteArray line = raw.trimmed();
    std::string path;
    if (!line.isEmpty() && line[0] != '#' &&
        tw::dos::FileUriToHost(std::string_view(line.constData(), line.size()), &path))
      paths.push_back(path);
  }
  if (list.isEmpty() && mime->hasUrls())
    for (const QUrl& url : mime->urls())
      if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  return drag::FilesFromHostPaths(paths);
}

class DropFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (!obj->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(obj);
    switch (e->type()) {
      case QEvent::Show:
        if (w->isWindow() && WindowOf(w)) w->setAcceptDrops(true);
        return false;
      case QEvent::DragEnter: {
        auto* de = static_cast<QDragEnterEvent*>(e);
        Reset();
        state_.files = DraggedFiles(de->mimeData());
        if (state_.files.empty()) {
          de->ignore();
          return true;
        }
        // Taken, so that the moves follow; each move asks the window below.
        Over(w, de);
        de->accept();
        return true;
      }
      case QEvent::DragMove:
        if (state_.files.empty()) return false;
        Over(w, static_cast<QDragMoveEvent*>(e));
        return true;
      case QEvent::DragLeave:
        if (state_.files.empty()) return false;
        Reset();
        return true;
      case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        if (state_.files.empty()) state_.files = DraggedFiles(de->mimeData());
        if (state_.files.empty()) return false;
        POINTL ptl;
        HWND hwnd = Target(w, de->position().toPoint(), &ptl);
        if (hwnd && (hwnd != state_.hwndOver || !state_.fAccepted)) {
          Leave();
          state_.hwndOver = hwnd;
          state_.fAccepted = drag::DragOver(hwnd, state_.files, ptl);
        }
        if (hwnd && state_.fAccepted) {
          Accept(de);
          std::vector<drag::DragFile> files = std::move(state_.files);
          state_ = DragState{};
          drag::Drop(hwnd, files, ptl);
        } else {
          de->ignore();
          Reset();
        }
        return true;
      }
      default: return false;
    }
  }

 private:
  // The window under the pointer: the innermost widget there that shows one.
  static HWND Target(QWidget* w, QPoint pos, POINTL* ptl) {
    QPoint global = w->mapToGlobal(pos);
    ptl->x = global.x();
    ptl->y = ScreenHeight() - 1 - global.y();
    QWidget* c = w->childAt(pos);
    if (!c) c = w;
    while (c && !WindowOf(c)) c = c->parentWidget();
    return c ? WindowOf(c) : 0;
  }

  static void Accept(QDropEvent* e) {
    if (e->possibleActions() & Qt::CopyAction) {
      e->setDropAction(Qt::CopyAction);
      e->accept();
    } else {
      e->ignore();  // only a move is offered: not taken
    }
  }

  void Over(QWidget* w, QDragMoveEvent* e) {
    POINTL ptl;
    HWND hwnd = Target(w, e->position().toPoint(), &ptl);
    if (hwnd != state_.hwndOver) Leave();
    state_.hwndOver = hwnd;
    state_.fAccepted = hwnd && drag::DragOver(hwnd, state_.files, ptl);
    if (state_.fAccepted)
      Accept(e);
    else
      e->ignore();
  }

  void Leave() {
    if (state_.hwndOver && WinIsWindow(0, state_.hwndOver))
      drag::DragLeave(state_.hwndOver, state_.files, POINTL{0, 0});
    state_.hwndOver = 0;
    state_.fAccepted = false;
  }

  void Reset() {
    Leave();
    state_ = DragState{};
  }

  DragState state_;
};

}  // namespace
}  // namespace tw::qt

// Runs when the application object is made.
static void InstallDropFilter() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new tw::qt::DropFilter(app));
}
Q_COREAPP_STARTUP_FUNCTION(InstallDropFilter)
