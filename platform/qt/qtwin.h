// The Qt side of the window layer, for the rest of the layer (controls,
// dialogs, drag and drop) and for GUI tests. Never for the program's code.
//
// How a window gets its widget: when the core creates a window on the GUI
// thread, the backend asks the control class registered for the window's
// class name (RegisterControlClass) for a widget; without one, the window is
// a canvas: a widget that shows the window's retained backing image, which
// presentation spaces draw into. Top-level windows (parent HWND_DESKTOP)
// become Qt windows, WC_FRAME ones with the decorations of their FCF_* flags;
// children are child widgets placed by the core's platform coordinates.
// A frame decorated by the window manager has the position and size of the
// area inside the decorations (what Qt calls its geometry); a frameless frame
// draws its own border inside its rectangle. Windows are put on screen only
// for the GUI thread (the first message queue); other threads' windows and
// object windows (HWND_OBJECT) have no widget.
//
// A control class, for example a push button:
//
//   class ButtonClass : public tw::qt::ControlClass {
//     QWidget* create(HWND hwnd, QWidget* parent) override {
//       auto* b = new QPushButton(parent);   // the backend owns it from here
//       QObject::connect(b, &QPushButton::clicked, [hwnd] { ... WinPostMsg ... });
//       return b;
//     }
//     void changed(HWND hwnd, QWidget* w, unsigned changes) override { ... text ... }
//   };
//   static ButtonClass g_button;                       // lives for the process
//   TW_QT_CONTROL_CLASS(WC_BUTTON, g_button);          // registers it at start-up
//
// The class procedure itself is registered with WinRegisterClass as usual
// (RegisterControlClass does it when given one). The backend places, shows,
// hides, enables and stacks the widget; the control class only reacts to
// what is its own (texts, states).
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "platform/pmgpi.h"
#include "platform/pmwin.h"

namespace tw::qt {

class ControlClass {
 public:
  virtual ~ControlClass() = default;
  // Makes the widget of a new window (before its WM_CREATE). parent is the
  // parent window's widget, or null for a top-level window.
  virtual QWidget* create(HWND hwnd, QWidget* parent) = 0;
  // The core changed something (tw::WindowChange bits); geometry, visibility,
  // enabling and z-order are already applied.
  virtual void changed(HWND hwnd, QWidget* widget, unsigned changes) {
    (void)hwnd;
    (void)widget;
    (void)changes;
  }
  // The window is about to go; its widget is deleted after this.
  virtual void destroyed(HWND hwnd, QWidget* widget) {
    (void)hwnd;
    (void)widget;
  }
};

// Registers the widget maker of a class (the object lives for the process).
// With a procedure, also registers the class with the core.
void RegisterControlClass(const char* className, ControlClass* cls, PFNWP proc = nullptr,
                          ULONG classStyle = 0, ULONG cbWindowData = 0);

#define TW_QT_CONTROL_CLASS(name, object)                                   \
  namespace {                                                               \
  struct object##_registrar {                                               \
    object##_registrar() { ::tw::qt::RegisterControlClass(name, &object); } \
  } object##_registrar_instance;                                            \
  }

// Starts the toolkit on the GUI thread if it has not started yet (once the
// GUI thread has a message queue): the first window, presentation space or
// modal call does so; Qt code that runs before any of them calls it first.
void StartToolkit();

// The widget of a window (null without one) and the window of a widget.
QWidget* WidgetOf(HWND hwnd);
HWND WindowOf(const QWidget* widget);

// Platform coordinates (origin lower left, y up) to and from Qt's for a
// window of height cy: a rectangle, and a pixel.
QRect ToQtRect(const RECTL& rcl, LONG cy);
RECTL FromQtRect(const QRect& r, LONG cy);
inline QPoint ToQtPixel(LONG x, LONG y, LONG cy) {
  return QPoint(x, cy - 1 - y);
}

// The frame creation flags of a frame (FCF_*); dialogs built on frames set
// them before the frame is first shown.
void SetFrameFlags(HWND hwndFrame, ULONG fcf);
ULONG FrameFlags(HWND hwndFrame);
// Width of the border a frame draws itself (frameless dialog-border frames).
LONG FrameBorderWidth(HWND hwndFrame);
// Draws a frame's dialog border over a widget's picture (no border: nothing).
void PaintDlgBorder(HWND hwndFrame, QPainter& p, const QSize& size);

// The window's backing image (Qt orientation: row 0 at the top), made on
// first use; null for no window (or no room for the image).
const QImage* BackingImage(HWND hwnd);
// What the window shows on screen, children included (Qt orientation).
QImage GrabWindow(HWND hwnd);
// One pixel of GrabWindow's image at platform coordinates (x, y).
QRgb GrabPixel(const QImage& grab, LONG x, LONG y);

// XPM text as an image, read as the toolkit reads it (null for none).
QImage DecodeXpm(const char* const* xpm);

// A bitmap's or pointer's pixels (Qt orientation), or a null image.
QImage BitmapImage(HBITMAP hbm);
QImage PointerImage(HPOINTER hptr);

// The layer's one default font: the same in every presentation space.
QFont DefaultFont();
// The font of dialogs and controls that ask for one by name: the default
// font, condensed and smaller on the screens with the narrower dialog units.
QFont DialogFont();
// The RGB value of a colour index (CLR_*) or of an RGB value above 15.
QRgb ColorRgb(LONG lColor, bool background = false);

}  // namespace tw::qt
