// The canvas widget: shows a window's retained backing image (an exposure
// never calls the window procedure) and turns pointer input, closing,
// activation and window-manager moves into the platform's messages.
// Not done: keyboard input (WM_CHAR), button 3, pointer shapes.
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDynamicPropertyChangeEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/qt/qtinternal.h"

namespace tw::qt {
namespace {

bool g_buttonDown = false;
QPoint g_lastGlobal;

class Canvas : public QWidget {
 public:
  Canvas(QWidget* parent, bool topLevel) : QWidget(parent, topLevel ? Qt::Window : Qt::Widget) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
  }

 protected:
  // The window's handle, kept in step with the widget's "twHwnd" property:
  // a paint or a pointer event needs it and a property lookup by name costs
  // more than the rest of a small paint.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "twHwnd")
      hwnd_ = WindowOf(this);
    return QWidget::event(e);
  }

  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    const QImage* img = BackingImage(hwnd_);
    if (!img) {
      p.fillRect(e->rect(), QColor(ColorRgb(CLR_PALEGRAY)));
      return;
    }
    const QRegion& region = e->region();
    if (region.rectCount() > 1) {
      // A window is painted less its opaque children. Into such a shape the
      // toolkit copies an image a line at a time, on helper threads it starts
      // for the purpose; into a single rectangle it copies the lines at once.
      // So each rectangle gets its own copy.
      p.save();
      for (const QRect& r : region) {
        p.setClipRect(r);
        p.drawImage(r.topLeft(), *img, r);
      }
      p.restore();
    } else {
      p.drawImage(e->rect().topLeft(), *img, e->rect());
    }
    if (!img->rect().contains(e->rect())) {
      // A widget briefly larger than its image (while being resized).
      QRegion rest = QRegion(e->rect()).subtracted(QRegion(img->rect()));
      for (const QRect& r : rest) p.fillRect(r, QColor(ColorRgb(CLR_PALEGRAY)));
    }
    PaintDlgBorder(hwnd_, p, size());
  }

  void mousePressEvent(QMouseEvent* e) override {
    int b = Button(e->button());
    g_lastGlobal = e->globalPosition().toPoint();
    if (!b) return;
    g_buttonDown = true;
    pressed_ = b;
    pressPos_ = e->position().toPoint();
    motion_ = false;
    Post(b == 1 ? WM_BUTTON1DOWN : WM_BUTTON2DOWN, e);
  }

  void mouseDoubleClickEvent(QMouseEvent* e) override {
    int b = Button(e->button());
    if (!b) return;
    g_buttonDown = true;
    pressed_ = b;
    pressPos_ = e->position().toPoint();
    motion_ = false;
    Post(b == 1 ? WM_BUTTON1DBLCLK : WM_BUTTON2DBLCLK, e);
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    g_lastGlobal = e->globalPosition().toPoint();
    TrackState& t = Track();
    if (t.frame) {
      if (QWidget* f = WidgetOf(t.frame)) f->move(t.startPos + (g_lastGlobal - t.startGlobal));
      return;
    }
    Post(WM_MOUSEMOVE, e);
    if (pressed_ && !motion_ &&
        (e->position().toPoint() - pressPos_).manhattanLength() >=
            QApplication::startDragDistance()) {
      motion_ = true;
      Post(pressed_ == 1 ? WM_BUTTON1MOTIONSTART : WM_BUTTON2MOTIONSTART, e);
    }
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    int b = Button(e->button());
    g_lastGlobal = e->globalPosition().toPoint();
    if (!b) return;
    g_buttonDown = false;
    bool moved = motion_ && pressed_ == b;
    if (Track().frame) Track() = TrackState{};
    Post(b == 1 ? WM_BUTTON1UP : WM_BUTTON2UP, e);
    if (moved) Post(b == 1 ? WM_BUTTON1MOTIONEND : WM_BUTTON2MOTIONEND, e);
    if (b == 2 && !moved) {
      // A click of button 2 asks for the context menu.
      QPoint p = e->position().toPoint();
      WinPostMsg(hwnd_, WM_CONTEXTMENU, MPFROM2SHORT(p.x(), height() - 1 - p.y()),
                 MPFROM2SHORT(0, TRUE));
    }
    if (pressed_ == b) pressed_ = 0;
    motion_ = false;
  }

  void contextMenuEvent(QContextMenuEvent* e) override {
    // Pointer requests come with the button-2 release; this is the keyboard.
    if (e->reason() == QContextMenuEvent::Mouse) return;
    QPoint p = rect().center();
    WinPostMsg(hwnd_, WM_CONTEXTMENU, MPFROM2SHORT(p.x(), height() - 1 - p.y()),
               MPFROM2SHORT(0, FALSE));
  }

  void closeEvent(QCloseEvent* e) override {
    // The program decides whether the window goes.
    e->ignore();
    if (HWND h = hwnd_) WinPostMsg(h, WM_CLOSE, nullptr, nullptr);
  }

  void changeEvent(QEvent* e) override {
    HWND h = hwnd_;
    if (h && isWindow()) {
      if (e->type() == QEvent::WindowStateChange) {
        NoteToolkitMinimized(h, isMinimized());
      } else if (e->type() == QEvent::ActivationChange) {
        bool active = isActiveWindow();
        WinPostMsg(h, WM_ACTIVATE, MPFROMSHORT(active ? TRUE : FALSE), MPFROMHWND(h));
      }
    }
    QWidget::changeEvent(e);
  }

  void moveEvent(QMoveEvent* e) override {
    if (isWindow()) NoteToolkitGeometry(hwnd_, geometry());
    QWidget::moveEvent(e);
  }

  void resizeEvent(QResizeEvent* e) override {
    if (isWindow()) NoteToolkitGeometry(hwnd_, geometry());
    QWidget::resizeEvent(e);
  }

 private:
  static int Button(Qt::MouseButton b) {
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : 0;
  }

  void Post(ULONG msg, QMouseEvent* e) {
    HWND h = hwnd_;
    if (!h) return;
    QPoint p = e->position().toPoint();
    USHORT kc = 0;
    if (e->modifiers() & Qt::ShiftModifier) kc |= 0x0008;
    if (e->modifiers() & Qt::ControlModifier) kc |= 0x0010;
    if (e->modifiers() & Qt::AltModifier) kc |= 0x0020;
    WinPostMsg(h, msg, MPFROM2SHORT(p.x(), height() - 1 - p.y()), MPFROM2SHORT(0, kc));
  }

  HWND hwnd_ = 0;
  int pressed_ = 0;  // button 1 or 2 held since a press on this widget
  QPoint pressPos_;
  bool motion_ = false;
};

}  // namespace

QWidget* CreateCanvas(HWND hwnd, QWidget* parent, bool topLevel) {
  (void)hwnd;
  return new Canvas(parent, topLevel);
}

TrackState& Track() {
  static TrackState t;
  return t;
}

bool ButtonDown() {
  return g_buttonDown;
}

QPoint LastPointerGlobal() {
  return g_lastGlobal;
}

}  // namespace tw::qt
