// The keyboard and the focus in dialogs on Qt: Tab, Shift+Tab, the arrows,
// Escape and Enter go to the core's dialog handling before Qt's own focus chain
// sees them; Shift+F10 asks for the context menu; every focus change is
// reported to the core (notebook pages get WM_ACTIVATE from there).
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>

#include "platform/qt/qtinternal.h"
#include "platform/qt/stdcontrol.h"

namespace tw::qt {
namespace {

// The window of a widget or of the nearest widget around it that has one,
// in the same top-level window: a toolkit window of its own over a dialog (a
// message box, the file dialog) belongs to none, and keeps its keys.
HWND WindowAround(const QWidget* w) {
  const QWidget* top = w ? w->window() : nullptr;
  for (; w; w = w->parentWidget()) {
    if (HWND h = WindowOf(w)) return w->window() == top ? h : 0;
  }
  return 0;
}

// Shift+F10 asks for the context menu, as the menu key does: the focused
// control, or the window around it, gets the keyboard's request at the
// control's cursor (the current row of a list).
bool ContextMenuKey(QWidget* w) {
  if (w != QApplication::focusWidget() || !WindowAround(w)) return false;
  QRect cursor = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  QPoint at = cursor.isValid() ? cursor.center() : w->rect().center();
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, w->mapToGlobal(at));
  QApplication::sendEvent(w, &menu);
  return true;
}

class DialogKeys : public QObject {
 public:
  explicit DialogKeys(QObject* parent) : QObject(parent) {}
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    if (ke->key() == Qt::Key_F10 && (ke->modifiers() & Qt::ShiftModifier))
      return ContextMenuKey(static_cast<QWidget*>(obj));
    core::DialogKey key;
    switch (ke->key()) {
      case Qt::Key_Tab:
        key = (ke->modifiers() & Qt::ShiftModifier) ? core::DialogKey::kBackTab
                                                    : core::DialogKey::kTab;
        break;
      case Qt::Key_Backtab: key = core::DialogKey::kBackTab; break;
      case Qt::Key_Up: key = core::DialogKey::kUp; break;
      case Qt::Key_Down: key = core::DialogKey::kDown; break;
      case Qt::Key_Left: key = core::DialogKey::kLeft; break;
      case Qt::Key_Right: key = core::DialogKey::kRight; break;
      case Qt::Key_Escape: key = core::DialogKey::kEscape; break;
      case Qt::Key_Return:
      case Qt::Key_Enter: key = core::DialogKey::kEnter; break;
      default: return false;
    }
    // Only the widget with the focus: the event travels up to its parents
    // when it is not taken, and must be handled once.
    auto* w = static_cast<QWidget*>(obj);
    if (w != QApplication::focusWidget() && w->focusProxy() != QApplication::focusWidget())
      return false;
    HWND h = WindowAround(w);
    if (!h) return false;
    // Qt draws the focus of buttons and check boxes only in a window whose
    // focus has moved by the keyboard; the core moves it here, not Qt.
    w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    return core::DialogUserKey(h, key);
  }
};

}  // namespace

void InstallDialogKeys() {
  // Owned by the application object: a new one (the next test) gets its own.
  static QPointer<DialogKeys> keys;
  if (keys || !qApp) return;
  keys = new DialogKeys(qApp);
  qApp->installEventFilter(keys);
  QObject::connect(qApp, &QApplication::focusChanged, keys,
                   [](QWidget*, QWidget* now) { core::NoteFocus(WindowAround(now)); });
}

}  // namespace tw::qt
