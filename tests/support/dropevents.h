// What a file manager's drag and drop sends a window: the drag entering at
// pos, moving there and dropping. Header only, for tests and benches alike.
#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace twtest {

// Whether the window took the drop.
inline bool SendDrop(QWidget* top, QPoint pos, QMimeData* mime) {
  QDragEnterEvent enter(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(top, &enter);
  QDragMoveEvent move(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(top, &move);
  QDropEvent drop(QPointF(pos), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(top, &drop);
  return drop.isAccepted();
}

}  // namespace twtest
