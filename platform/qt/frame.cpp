// The frame class WC_FRAME: a top-level window with the decorations its
// FCF_* flags ask for (drawn by the desktop's window manager), or frameless
// with a dialog border it paints itself. Its FID_CLIENT window fills it.
// Not done: frame controls as windows (FID_TITLEBAR, FID_SYSMENU, FID_MINMAX),
// WM_FORMATFRAME, menus in the frame.
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include "platform/pmdesk.h"
#include "platform/qt/qtinternal.h"

namespace tw::qt {
namespace {

constexpr LONG kDlgBorder = 3;

void FormatClient(HWND hwnd) {
  HWND client = WinWindowFromID(hwnd, FID_CLIENT);
  RECTL r;
  if (!client || !WinQueryWindowRect(hwnd, &r)) return;
  LONG b = FrameBorderWidth(hwnd);
  WinSetWindowPos(client, 0, b, b, std::max<LONG>(r.xRight - 2 * b, 0),
                  std::max<LONG>(r.yTop - 2 * b, 0), SWP_MOVE | SWP_SIZE);
}

// The shell's choice for a frame that leaves its place to the shell, on the
// screen where the pointer is (the one the user works on).
void ShellPosition(HWND hwnd) {
  static int cascade = 0;
  core::WindowInfo info;
  if (!core::QueryWindowInfo(hwnd, &info)) return;
  POINTL ptl{0, 0};
  WinQueryPointerPos(HWND_DESKTOP, &ptl);
  RECTL at{ptl.x, ptl.y, ptl.x + 1, ptl.y + 1}, screen;
  WinQueryScreenRect(&at, &screen);
  LONG sw = screen.xRight - screen.xLeft, sh = screen.yTop - screen.yBottom;
  LONG cx = info.cx > 0 ? info.cx : sw / 2;
  LONG cy = info.cy > 0 ? info.cy : sh / 2;
  LONG step = 24 * (cascade++ % 8);
  LONG x = screen.xLeft + sw / 8 + step;
  LONG y = screen.yTop - sh / 8 - step - cy;  // the top edge an eighth of the screen down
  core::NoteWindowGeometry(hwnd, x, std::max<LONG>(y, screen.yBottom), cx, cy);
}

void PaintFrame(HWND hwnd) {
  RECTL r;
  HPS hps = WinBeginPaint(hwnd, 0, &r);
  if (!hps) return;
  WinFillRect(hps, &r, CLR_PALEGRAY);
  WinEndPaint(hps);
}

}  // namespace

void ApplyFrameFlags(WinRec& rec) {
  QWidget* w = rec.widget;
  core::WindowInfo info;
  if (!w || !core::QueryWindowInfo(rec.hwnd, &info)) return;
  Qt::WindowFlags f = Qt::Window;
  if (rec.fcf & FCF_TITLEBAR) {
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (rec.fcf & FCF_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (rec.fcf & FCF_MINBUTTON) f |= Qt::WindowMinimizeButtonHint;
    if (rec.fcf & FCF_MAXBUTTON) f |= Qt::WindowMaximizeButtonHint;
  } else {
    // No title bar: the desktop draws nothing; the title still names the
    // window in the task list.
    f |= Qt::FramelessWindowHint;
  }
  Qt::WindowModality modality = (rec.fcf & FCF_SYSMODAL) ? Qt::ApplicationModal : Qt::NonModal;
  if (w->windowFlags() != f || w->windowModality() != modality) {
    bool visible = w->isVisible();
    if (visible) w->hide();  // Qt takes a new modality only while hidden
    w->setWindowFlags(f);
    w->setWindowModality(modality);
    if (visible) w->show();
  }
  w->setWindowTitle(QString::fromUtf8(info.text));
  // An owned frame stays above its owner and out of the task list.
  if (QWidget* owner = info.owner ? WidgetOf(info.owner) : nullptr) {
    w->winId();
    owner->window()->winId();
    if (w->windowHandle() && owner->window()->windowHandle())
      w->windowHandle()->setTransientParent(owner->window()->windowHandle());
  }
  ApplyGeometry(rec.hwnd);
}

void SetFrameFlags(HWND hwndFrame, ULONG fcf) {
  WinRec* rec = FindRec(hwndFrame);
  if (!rec || !rec->frame) return;
  rec->fcf = fcf;
  ApplyFrameFlags(*rec);
}

ULONG FrameFlags(HWND hwndFrame) {
  WinRec* rec = FindRec(hwndFrame);
  return rec ? rec->fcf : 0;
}

// The dialog border is drawn over whatever the window painted, when the
// screen is brought up to date: a dialog that paints its own background (the
// control window's marble) keeps its border.
void PaintDlgBorder(HWND hwndFrame, QPainter& p, const QSize& size) {
  if (!FrameBorderWidth(hwndFrame)) return;
  // A raised border: light above and left, dark below and right.
  const LONG shade[kDlgBorder][2] = {
      {CLR_WHITE, CLR_BLACK}, {CLR_PALEGRAY, CLR_DARKGRAY}, {CLR_PALEGRAY, CLR_PALEGRAY}};
  int w = size.width(), h = size.height();
  for (int i = 0; i < kDlgBorder; ++i) {
    p.setPen(QColor(ColorRgb(shade[i][0])));
    p.drawLine(i, h - 1 - i, i, i);  // left
    p.drawLine(i, i, w - 1 - i, i);  // top
    p.setPen(QColor(ColorRgb(shade[i][1])));
    p.drawLine(w - 1 - i, i, w - 1 - i, h - 1 - i);  // right
    p.drawLine(w - 1 - i, h - 1 - i, i, h - 1 - i);  // bottom
  }
}

LONG FrameBorderWidth(HWND hwndFrame) {
  WinRec* rec = FindRec(hwndFrame);
  if (!rec || !rec->frame || (rec->fcf & FCF_TITLEBAR)) return 0;
  core::WindowInfo info;
  return core::QueryWindowInfo(hwndFrame, &info) && (info.style & FS_DLGBORDER) ? kDlgBorder : 0;
}

void StartTrackMove(HWND hwndFrame) {
  QWidget* w = WidgetOf(hwndFrame);
  if (!w || !w->isWindow() || !w->isVisible()) return;
  // The window manager moves it where it can; otherwise we follow the
  // pointer ourselves while the button is down.
  if (QGuiApplication::platformName() != QLatin1String("offscreen") && w->windowHandle() &&
      w->windowHandle()->startSystemMove())
    return;
  if (!ButtonDown()) return;
  Track() = TrackState{hwndFrame, LastPointerGlobal(), w->pos()};
}

void ApplyIcon(WinRec& rec) {
  if (!rec.widget) return;
  QImage img = PointerImage(rec.icon);
  QIcon icon = img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
  rec.widget->setWindowIcon(icon);
  // The program's first icon also serves its dialogs and message boxes.
  if (!icon.isNull() && QGuiApplication::windowIcon().isNull())
    QGuiApplication::setWindowIcon(icon);
}

MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      WinRec* rec = FindRec(hwnd);
      auto* fcd = static_cast<const FRAMECDATA*>(mp1);
      if (rec) {
        rec->fcf = fcd ? fcd->flCreateFlags : 0;
        if (rec->fcf & FCF_SHELLPOSITION) ShellPosition(hwnd);
        ApplyFrameFlags(*rec);
        core::WindowInfo info;
        if (core::QueryWindowInfo(hwnd, &info) && (info.style & WS_VISIBLE) && rec->widget)
          rec->widget->show();
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_PAINT: PaintFrame(hwnd); return nullptr;
    case WM_SIZE: FormatClient(hwnd); return nullptr;
    case WM_TRACKFRAME:
      if ((LONGFROMMP(mp1) & TF_MOVE) == TF_MOVE) StartTrackMove(hwnd);
      return MRFROMLONG(TRUE);
    case WM_SETICON:
      if (WinRec* rec = FindRec(hwnd)) {
        rec->icon = LONGFROMMP(mp1);
        ApplyIcon(*rec);
      }
      return MRFROMLONG(TRUE);
    case WM_QUERYICON: {
      WinRec* rec = FindRec(hwnd);
      return MRFROMLONG(rec ? rec->icon : 0);
    }
    case WM_ACTIVATE:
    case WM_CLOSE:
      // The client decides; a frame without one closes like any window.
      if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) {
        WinSendMsg(client, msg, mp1, mp2);
        return nullptr;
      }
      if (msg == WM_ACTIVATE) return nullptr;
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace tw::qt
