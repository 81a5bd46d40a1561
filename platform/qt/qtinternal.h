// Shared state of the Qt backend's files: the window records (GUI thread
// only) and the helpers the graphics, the frame and the widgets use.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/core/backend.h"
#include "platform/core/wincore.h"
#include "platform/qt/qtwin.h"

namespace tw::qt {

// What the backend keeps per window it put on screen. GUI thread only.
struct WinRec {
  HWND hwnd = 0;
  QPointer<QWidget> widget;
  ControlClass* control = nullptr;  // null: a canvas showing `image`
  bool topLevel = false;
  bool frame = false;
  ULONG fcf = 0;  // frame creation flags
  QImage image;   // retained backing image, Qt orientation
  HPOINTER icon = 0;
  LONG cx = 0, cy = 0;  // size the widget was last given
};

WinRec* FindRec(HWND hwnd);
// The backing image of a window, created to the window's size on first use.
QImage* EnsureImage(HWND hwnd);
// Notes part of a window's image (Qt coordinates) for the screen to show.
void UpdateScreen(HWND hwnd, const QRect& r);
// Shows on the screen what UpdateScreen noted: one repaint per widget.
void ShowDrawn();
// A name as the layer shows it: control characters (a tab, an escape in a
// file name) become '?', as a terminal's file listing shows them, where they
// gave a tab's gap or an empty box.
QString ShownText(QString s);
// Makes the application's style the platform's own with plain standard
// icons (see style.cpp). Once, before any widget is made.
void InstallToolkitStyle();
// The style's own light colours for every widget, whatever the desktop's
// palette (see style.cpp). When the toolkit starts.
void InstallToolkitPalette();
// Deletes the object once the event loop is back outside its handlers.
void DeleteLater(QObject* o);

// Applies the core's position record of hwnd (and of its children, whose
// Qt positions depend on the parent's height) to the widgets.
void ApplyGeometry(HWND hwnd);
// Height of the space a window is placed in (its parent or the screen).
LONG ParentHeight(HWND hwnd);
LONG ScreenWidth();
// The user or the window manager changed a top-level window (Qt geometry).
void NoteToolkitGeometry(HWND hwnd, const QRect& g);
void NoteToolkitMinimized(HWND hwnd, bool minimized);
LONG ScreenHeight();

// Frames.
MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void ApplyFrameFlags(WinRec& rec);
// Moves a frame with the pointer while the button that began it is down.
void StartTrackMove(HWND hwndFrame);

// Canvas widgets (program classes and frames).
QWidget* CreateCanvas(HWND hwnd, QWidget* parent, bool topLevel);
// Frame tracking by the layer itself (no window manager move available).
struct TrackState {
  HWND frame = 0;
  QPoint startGlobal;
  QPoint startPos;
};
TrackState& Track();
// True while a button pressed on one of our widgets is still down.
bool ButtonDown();
// The pointer's last screen position seen by one of our widgets (Qt's).
QPoint LastPointerGlobal();

// Dialog keys (Tab, arrows, Escape) and focus reports to the core; once.
void InstallDialogKeys();

// Message boxes on the GUI thread.
ULONG ShowMessageBox(const tw::MessageBoxRequest& req);

// The icon set with WM_SETICON, applied to a frame's Qt window.
void ApplyIcon(WinRec& rec);

// Drops a window's graphics (its presentation spaces point at its image).
void ForgetWindowGraphics(HWND hwnd);

}  // namespace tw::qt
