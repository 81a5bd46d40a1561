// The window backend on Qt 6 Widgets: the application object of the GUI
// thread, its event loop driven from WinGetMsg, and the widgets that show the
// core's windows at the core's positions.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBasicTimer>
#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/qt/qtinternal.h"

namespace tw::qt {
namespace {

// Control classes by class name; filled at start-up, read on the GUI thread.
struct ControlEntry {
  ControlClass* cls = nullptr;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG words = 0;
};
std::mutex& ControlLock() {
  static std::mutex m;
  return m;
}
std::map<std::string, ControlEntry>& Controls() {
  static std::map<std::string, ControlEntry> m;
  return m;
}

ControlClass* FindControl(const std::string& name) {
  std::lock_guard g(ControlLock());
  auto it = Controls().find(name);
  return it == Controls().end() ? nullptr : it->second.cls;
}

void RegisterClassProcs() {
  WinRegisterClass(0, WC_FRAME, FrameWndProc, CS_FRAME, 0);
  std::lock_guard g(ControlLock());
  for (auto& [name, e] : Controls())
    if (e.proc) WinRegisterClass(0, name.c_str(), e.proc, e.style, e.words);
}

// Receives the wake-ups other threads post; handling one is enough to make
// processEvents return. Its timer ends a wait at the core's next timer. It
// stays armed across passes of the loop that wait for the same moment, and
// it repeats: a wait asked for one period after the tick just ended, as a
// steady window timer asks, finds it already running at that pace, so a
// steady tick starts no toolkit timer at all.
class Waker : public QObject {
 public:
  using Clock = std::chrono::steady_clock;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) {
      pending.store(false);
      return true;
    }
    if (e->type() == QEvent::Timer && static_cast<QTimerEvent*>(e)->timerId() == timer.timerId()) {
      // The toolkit schedules a precise repeating timer from its last
      // timeout, and from now when it has fallen a whole period behind.
      Clock::time_point now = Clock::now();
      endedFor = armedFor;
      armedFor += std::chrono::milliseconds(interval);
      if (armedFor <= now) armedFor = now + std::chrono::milliseconds(interval);
      return true;
    }
    return QObject::event(e);
  }
  // Ends the wait ms from now, unless the timer already ends within 2 ms of
  // then. Asked soon after it ended, the timer repeats at the distance
  // between the two moments: the period of the core's timer.
  void Arm(int ms) {
    using std::chrono::milliseconds;
    Clock::time_point now = Clock::now(), due = now + milliseconds(ms);
    if (timer.isActive() && due - armedFor < milliseconds(2) && armedFor - due < milliseconds(2))
      return;
    interval = ms;
    if (now - endedFor < milliseconds(5)) {
      auto period = std::chrono::round<milliseconds>(due - endedFor).count();
      if (period >= ms && period < ms + 5) interval = static_cast<int>(period);
    }
    // Precise: a coarse timer may end a little early, before the core's
    // timer is due, and the wait would then take one more pass.
    timer.start(interval, Qt::PreciseTimer, this);
    armedFor = now + milliseconds(interval);
  }
  void Stop() { timer.stop(); }
  std::atomic<bool> pending{false};
  QBasicTimer timer;  // GUI thread only
  int interval = 0;
  Clock::time_point armedFor, endedFor;
};

struct App {
  bool guiQueue = false;  // the GUI thread has its message queue
  int argc = 1;
  char name[16] = "tunewell";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> app;
  std::unique_ptr<Waker> waker;
};

App g_app;
std::mutex g_wakeLock;  // guards g_app.waker against wake() from other threads
std::unordered_map<HWND, std::unique_ptr<WinRec>> g_recs;  // GUI thread only
bool g_deletePending = false;  // DeleteLater was called since the last flush (GUI thread)

// The display's connection broke (the X server ended: a logout). The
// toolkit ends the process as soon as its event loop sees that, so the loop
// is not entered again: the main windows are closed as a stop signal closes
// them, and the program ends by its own close.
bool g_displayLost = false;

bool DisplayLost() {
  if (g_displayLost) return true;
  static xcb_connection_t* c = [] {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
  }();
  if (!c || !xcb_connection_has_error(c)) return false;
  g_displayLost = true;
  core::CloseMainWindows();
  return true;
}

// The toolkit's event loop saw the broken connection first: it reports it,
// then ends the process at once. The report is the last moment to close
// the program's windows, so they are closed here, their messages handled
// until the program's loop would end.
QtMessageHandler g_nextHandler = nullptr;

void OnToolkitMessage(QtMsgType type, const QMessageLogContext& ctx, const QString& text) {
  if (g_nextHandler) g_nextHandler(type, ctx, text);
  // Other threads report too; the flag belongs to the GUI thread.
  if (core::IsGuiThread() && !g_displayLost && DisplayLost()) {
    QMSG qmsg;
    for (int i = 0; i < 10000 && WinPeekMsg(0, &qmsg, 0, 0, 0, PM_REMOVE); ++i) {
      if (qmsg.msg == WM_QUIT) {
        // The toolkit is in the midst of its loop (perhaps a modal one):
        // its application object is left to the process's end.
        (void)g_app.app.release();
        std::exit(0);
      }
      WinDispatchMsg(0, &qmsg);
    }
  }
}

// Deletes what waits for deletion. Flushing only when something waits keeps
// the toolkit from waking its loop once more for the other posted events.
void FlushDeletes() {
  if (!g_deletePending) return;
  g_deletePending = false;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
bool g_applying = false;  // geometry being applied by us, not by the user

// What was drawn outside a paint, by widget, since the screen last caught up.
// Drawing goes to the window's image at once; the screen is brought up to
// date once, just before the loop waits (ShowDrawn), with one synchronous
// repaint per widget: no toolkit update request is posted per blit, and the
// loop takes no extra pass to paint.
struct Drawn {
  QPointer<QWidget> widget;
  QRect rect;
};
std::vector<Drawn> g_drawn;  // GUI thread only

QColor DefaultFill(const WinRec& rec) {
  return rec.frame ? QColor(ColorRgb(CLR_PALEGRAY)) : QColor(ColorRgb(CLR_BACKGROUND, true));
}

// A window's image at a size, in its default colour (null if too large).
QImage NewImage(const WinRec& rec, LONG cx, LONG cy) {
  QImage img(std::max<LONG>(cx, 1), std::max<LONG>(cy, 1), QImage::Format_RGB32);
  if (!img.isNull()) img.fill(DefaultFill(rec));
  return img;
}

// Brings the image to the window's size, keeping its content anchored at the
// lower left as platform coordinates are. A window gets its image when it is
// first drawn or shown (EnsureImage): before that, a new size has nothing to
// keep, and a window placed or sized a few times before it shows (a dialog
// made at its template's size, then placed) makes one image, not one a size.
void ResizeImage(WinRec& rec, LONG cx, LONG cy) {
  if (rec.image.isNull() || (rec.image.width() == cx && rec.image.height() == cy)) return;
  QImage img = NewImage(rec, cx, cy);
  if (!img.isNull()) {
    QPainter p(&img);
    p.drawImage(0, img.height() - rec.image.height(), rec.image);
  }
  rec.image = std::move(img);
}

void Restack(HWND parent) {
  std::vector<HWND> kids = core::QueryChildren(parent);
  // Top of the platform's z-order first: raise from the bottom up.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (WinRec* r = FindRec(*it); r && r->widget && !r->topLevel) r->widget->raise();
}

// The top-level window whose display window a show made since the loop last
// took events: the display puts a new window above all others, and it is
// not mapped before the loop runs, so it is on top already (GUI thread only).
QPointer<QWidget> g_newestShown;

// Brings a top-level window to the front where the platform can. A window
// that is on top already is not restacked: before it is mapped, a restack
// would only have the toolkit ask the display where the window is, four
// round trips on its way to the screen. The activation waits for the map.
void Raise(QWidget* top) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  if (top != g_newestShown || top->testAttribute(Qt::WA_Mapped)) top->raise();
  top->activateWindow();
}

void SyncVisible(WinRec& rec) {
  if (!rec.widget) return;
  core::WindowInfo info;
  if (!core::QueryWindowInfo(rec.hwnd, &info)) return;
  bool want = (info.style & WS_VISIBLE) != 0;
  if (!want) {
    rec.widget->hide();
    return;
  }
  if (!rec.topLevel) {
    rec.widget->show();
    return;
  }
  bool made = !rec.widget->testAttribute(Qt::WA_WState_Created);
  if (info.minimized)
    rec.widget->showMinimized();
  else if (info.maximized)
    rec.widget->showMaximized();
  else if (!rec.widget->isVisible() || rec.widget->isMinimized())
    rec.widget->showNormal();
  if (made && rec.widget->testAttribute(Qt::WA_WState_Created)) g_newestShown = rec.widget;
}

class QtBackend : public WindowBackend {
 public:
  // Until the toolkit starts, the core waits on its own queue.
  bool drivesEventLoop() const override { return g_app.waker != nullptr; }

  // The GUI thread's queue only registers the classes; the toolkit (the
  // application object, fonts, the display connection) starts with the
  // first window, presentation space or modal call (StartToolkit), so a
  // copy that only hands a file over never starts it.
  void messageQueueCreated(bool isGuiThread) override {
    if (!isGuiThread || g_app.guiQueue) return;
    g_app.guiQueue = true;
    RegisterClassProcs();
  }

  void messageQueueDestroyed(bool isGuiThread) override {
    if (!isGuiThread) return;
    for (auto& [h, rec] : g_recs) {
      ForgetWindowGraphics(h);
      if (rec->widget && rec->topLevel) delete rec->widget.data();
    }
    g_recs.clear();
    g_drawn.clear();
    {
      std::lock_guard g(g_wakeLock);
      g_app.waker.reset();
    }
    g_app.guiQueue = false;
    if (g_app.app) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      g_app.app.reset();
    }
  }

  void waitEvents(int timeoutMs) override {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (DisplayLost()) return;
    g_newestShown = nullptr;
    // Widgets of destroyed windows go here, outside any of their handlers.
    FlushDeletes();
    if (timeoutMs == 0) {
      ShowDrawn();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      FlushDeletes();
      return;
    }
    // A timer event ends the wait at the core's next timer.
    if (timeoutMs > 0)
      g_app.waker->Arm(timeoutMs);
    else
      g_app.waker->Stop();
    ShowDrawn();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    FlushDeletes();
  }

  void wake() override {
    std::lock_guard g(g_wakeLock);
    Waker* w = g_app.waker.get();
    if (w && !w->pending.exchange(true)) QCoreApplication::postEvent(w, new QEvent(QEvent::User));
  }

  void windowCreated(HWND hwnd) override {
    if (!core::IsGuiThread()) return;
    core::WindowInfo info;
    if (!core::QueryWindowInfo(hwnd, &info) || info.parent == HWND_OBJECT) return;
    StartToolkit();
    if (!g_app.waker) return;
    QWidget* parent = nullptr;
    if (info.parent != HWND_DESKTOP) {
      parent = WidgetOf(info.parent);
      if (!parent) return;  // a child of a window without a widget
    }
    auto rec = std::make_unique<WinRec>();
    rec->hwnd = hwnd;
    rec->topLevel = info.parent == HWND_DESKTOP;
    rec->frame = info.className == WC_FRAME;
    rec->control = FindControl(info.className);
    WinRec* parentRec = FindRec(info.parent);
    if (parentRec && parentRec->frame && info.id == FID_CLIENT) {
      // A frame's client fills it from the start.
      core::WindowInfo pi;
      core::QueryWindowInfo(info.parent, &pi);
      LONG b = FrameBorderWidth(info.parent);
      core::NoteWindowGeometry(hwnd, b, b, std::max<LONG>(pi.cx - 2 * b, 0),
                               std::max<LONG>(pi.cy - 2 * b, 0));
    }
    QWidget* w = rec->control ? rec->control->create(hwnd, parent)
                              : CreateCanvas(hwnd, parent, rec->topLevel);
    if (!w) return;
    w->setProperty("twHwnd", QVariant::fromValue<qulonglong>(hwnd));
    rec->widget = w;
    WinRec* r = rec.get();
    g_recs[hwnd] = std::move(rec);
    // A frame's focus is its client's.
    if (parentRec && parentRec->frame && info.id == FID_CLIENT && parent) parent->setFocusProxy(w);
    if (r->topLevel) w->setWindowTitle(QString::fromUtf8(info.text));
    // Only frames have decorations; other top-level windows are bare.
    if (r->topLevel && !r->frame && !r->control)
      w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    if (info.style & WS_DISABLED) w->setEnabled(false);
    ApplyGeometry(hwnd);
    if (!r->topLevel) Restack(info.parent);
    // A frame shows once WM_CREATE has given it its flags.
    if (!r->frame) SyncVisible(*r);
  }

  void windowDestroyed(HWND hwnd) override {
    // Other threads' windows have no record, and the table is the GUI thread's.
    if (!core::IsGuiThread()) return;
    auto it = g_recs.find(hwnd);
    if (it == g_recs.end()) return;
    std::unique_ptr<WinRec> rec = std::move(it->second);
    g_recs.erase(it);
    ForgetWindowGraphics(hwnd);
    if (Track().frame == hwnd) Track() = TrackState{};
    if (QWidget* w = rec->widget.data()) {
      if (rec->control) rec->control->destroyed(hwnd, w);
      w->setProperty("twHwnd", QVariant());
      w->hide();
      DeleteLater(w);  // we may be inside one of its event handlers
    }
  }

  void windowChanged(HWND hwnd, unsigned changes) override {
    WinRec* rec = FindRec(hwnd);
    if (!rec || !rec->widget) return;
    core::WindowInfo info;
    if (!core::QueryWindowInfo(hwnd, &info)) return;
    QWidget* w = rec->widget;
    if (changes & kChangeParent) {
      QWidget* np = info.parent == HWND_DESKTOP ? nullptr : WidgetOf(info.parent);
      if (np || info.parent == HWND_DESKTOP) {
        rec->topLevel = np == nullptr;
        w->setParent(np, np ? Qt::Widget : Qt::Window);
        changes |= kChangeGeometry | kChangeVisible | kChangeZOrder;
      }
    }
    if (changes & kChangeMinMax) {
      if (rec->topLevel && (info.style & WS_VISIBLE)) {
        if (info.minimized)
          w->showMinimized();
        else if (info.maximized)
          w->showMaximized();
        else
          w->showNormal();
      }
      changes |= kChangeGeometry;
    }
    if (changes & kChangeGeometry) ApplyGeometry(hwnd);
    if (changes & kChangeVisible) SyncVisible(*rec);
    if ((changes & kChangeZOrder) && !rec->topLevel) Restack(info.parent);
    if ((changes & kChangeZOrder) && rec->topLevel && w->isVisible()) Raise(w);
    if (changes & kChangeText) {
      if (rec->topLevel) w->setWindowTitle(QString::fromUtf8(info.text));
    }
    if (changes & kChangeEnable) w->setEnabled(!(info.style & WS_DISABLED));
    if (changes & kChangeStyle && rec->frame) ApplyFrameFlags(*rec);
    // A window disabled by a modal dialog stays behind it, as on the platform,
    // also when one of its children is activated (the dialog keeps the
    // keyboard). A minimized one stays minimized: raising it would have the
    // window manager restore it.
    if ((changes & kChangeActivate) && w->window()->isVisible() && !(info.style & WS_DISABLED) &&
        w->window()->isEnabled() && !info.minimized && !w->window()->isMinimized())
      Raise(w->window());
    if (rec->control) rec->control->changed(hwnd, w, changes);
  }

  LONG sysValue(LONG id) override {
    if (id == SV_CXSCREEN || id == SV_CYSCREEN) StartToolkit();
    switch (id) {
      case SV_CXSCREEN: return ScreenWidth();
      case SV_CYSCREEN: return ScreenHeight();
      default: return WindowBackend::sysValue(id);
    }
  }

  RECTL screenRect(const RECTL& rcl) override {
    StartToolkit();
    if (!QGuiApplication::instance()) return WindowBackend::screenRect(rcl);
    // Most of the rectangle's area decides, else the shortest gap to it.
    RECTL best = WindowBackend::screenRect(rcl);
    long long bestArea = -1, bestGap = 0;
    for (QScreen* s : QGuiApplication::screens()) {
      RECTL r = FromQtRect(s->geometry(), ScreenHeight());
      long long cx = std::min(r.xRight, rcl.xRight) - std::max(r.xLeft, rcl.xLeft);
      long long cy = std::min(r.yTop, rcl.yTop) - std::max(r.yBottom, rcl.yBottom);
      long long area = cx > 0 && cy > 0 ? cx * cy : 0;
      long long gx = std::max<long long>(0, -cx), gy = std::max<long long>(0, -cy);
      long long gap = gx * gx + gy * gy;
      if (area > bestArea || (area == 0 && bestArea == 0 && gap < bestGap)) {
        best = r;
        bestArea = area;
        bestGap = gap;
      }
    }
    return best;
  }

  bool pointerPos(POINTL* ptl) override {
    if (!QGuiApplication::instance()) return WindowBackend::pointerPos(ptl);
    QPoint p = QCursor::pos();
    ptl->x = p.x();
    ptl->y = ScreenHeight() - 1 - p.y();
    return true;
  }

  void focusChanged(HWND hwnd) override {
    WinRec* rec = FindRec(hwnd);
    if (!rec || !rec->widget) return;
    QWidget* top = rec->widget->window();
    if (top->isVisible() && !top->isMinimized()) Raise(top);
    rec->widget->setFocus(Qt::OtherFocusReason);
  }

  // The X server's bell; the offscreen platform has none and stays silent.
  // Before the toolkit has started there is no desktop to ring.
  void alarm(ULONG) override {
    if (QApplication::instance()) QApplication::beep();
  }

  void accessibleText(HWND hwnd, AccessibleText what, const std::string& text) override {
    QWidget* w = WidgetOf(hwnd);
    if (!w) return;
    QString s = QString::fromUtf8(text);
    // Qt tells listening screen readers of the new text.
    if (what == AccessibleText::kName) {
      w->setAccessibleName(s);
      w->setToolTip(s);
    } else if (what == AccessibleText::kLabel) {
      if (w->accessibleName().isEmpty())
        w->setAccessibleName(s.remove(QLatin1Char('~')).simplified());
    } else {
      w->setAccessibleDescription(s);
    }
  }

  ULONG messageBox(const MessageBoxRequest& req) override {
    if (!messageBoxAnswerer()) StartToolkit();
    if (!QGuiApplication::instance()) return WindowBackend::messageBox(req);
    return ShowMessageBox(req);
  }
};

std::unique_ptr<WindowBackend> MakeBackend() {
  return std::make_unique<QtBackend>();
}

// The library is linked whole, so this runs at start-up in every program
// that links the Qt backend.
struct Install {
  Install() { setWindowBackendFactory(MakeBackend); }
} g_install;

}  // namespace

void RegisterControlClass(const char* className, ControlClass* cls, PFNWP proc, ULONG classStyle,
                          ULONG cbWindowData) {
  {
    std::lock_guard g(ControlLock());
    Controls()[className] = ControlEntry{cls, proc, classStyle, cbWindowData};
  }
  if (proc && g_app.app) WinRegisterClass(0, className, proc, classStyle, cbWindowData);
}

WinRec* FindRec(HWND hwnd) {
  if (!hwnd || !core::IsGuiThread()) return nullptr;
  auto it = g_recs.find(hwnd);
  return it == g_recs.end() ? nullptr : it->second.get();
}

QWidget* WidgetOf(HWND hwnd) {
  WinRec* r = FindRec(hwnd);
  return r ? r->widget.data() : nullptr;
}

HWND WindowOf(const QWidget* widget) {
  if (!widget) return 0;
  QVariant v = widget->property("twHwnd");
  return v.isValid() ? static_cast<HWND>(v.toULongLong()) : 0;
}

QImage* EnsureImage(HWND hwnd) {
  WinRec* rec = FindRec(hwnd);
  if (!rec) return nullptr;
  if (rec->image.isNull()) {
    core::WindowInfo info;
    if (!core::QueryWindowInfo(hwnd, &info)) return nullptr;
    rec->image = NewImage(*rec, info.cx, info.cy);
  }
  // An image too large to allocate stays null: nothing to draw on.
  return rec->image.isNull() ? nullptr : &rec->image;
}

void StartToolkit() {
  if (!g_app.guiQueue || g_app.waker || !core::IsGuiThread()) return;
  if (!QCoreApplication::instance()) {
    g_app.app = std::make_unique<QApplication>(g_app.argc, g_app.argv);
    QApplication::setQuitOnLastWindowClosed(false);
    static const bool fHandlerSet = [] {
      g_nextHandler = qInstallMessageHandler(OnToolkitMessage);
      return true;
    }();
    (void)fHandlerSet;
    InstallToolkitStyle();
  }
  InstallToolkitPalette();
  std::lock_guard g(g_wakeLock);
  g_app.waker = std::make_unique<Waker>();
  // Loops of the toolkit's own (modal dialogs, menus) show what was drawn
  // before they wait, as the layer's loop does.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   g_app.waker.get(), [] { ShowDrawn(); });
}

void DeleteLater(QObject* o) {
  g_deletePending = true;
  o->deleteLater();
}

void UpdateScreen(HWND hwnd, const QRect& r) {
  WinRec* rec = FindRec(hwnd);
  if (!rec || !rec->widget || rec->control) return;
  for (Drawn& d : g_drawn)
    if (d.widget == rec->widget) {
      d.rect |= r;
      return;
    }
  g_drawn.push_back(Drawn{rec->widget, r});
}

void ShowDrawn() {
  if (g_drawn.empty()) return;
  std::vector<Drawn> drawn;
  drawn.swap(g_drawn);
  for (Drawn& d : drawn)
    if (d.widget) d.widget->repaint(d.rect);
}

LONG ScreenWidth() {
  QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return s ? s->geometry().width() : 1024;
}

LONG ScreenHeight() {
  QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return s ? s->geometry().height() : 768;
}

LONG ParentHeight(HWND hwnd) {
  core::WindowInfo info;
  if (!core::QueryWindowInfo(hwnd, &info)) return 0;
  if (info.parent == HWND_DESKTOP || info.parent == HWND_OBJECT) return ScreenHeight();
  core::WindowInfo pi;
  return core::QueryWindowInfo(info.parent, &pi) ? pi.cy : 0;
}

void ApplyGeometry(HWND hwnd) {
  WinRec* rec = FindRec(hwnd);
  core::WindowInfo info;
  if (!rec || !rec->widget || !core::QueryWindowInfo(hwnd, &info)) return;
  QWidget* w = rec->widget;
  LONG ph = ParentHeight(hwnd);
  QRect r(info.x, ph - info.y - info.cy, std::max<LONG>(info.cx, 0), std::max<LONG>(info.cy, 0));
  bool resized = rec->cx != info.cx || rec->cy != info.cy;
  rec->cx = info.cx;
  rec->cy = info.cy;
  if (!rec->control) ResizeImage(*rec, info.cx, info.cy);
  g_applying = true;
  if (rec->topLevel) {
    bool sizeable = !rec->frame || (rec->fcf & FCF_SIZEBORDER);
    if (!info.minimized) {
      if (sizeable) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      } else {
        w->setFixedSize(r.size());
      }
      if (w->geometry() != r) w->setGeometry(r);
    }
  } else if (w->geometry() != r) {
    w->setGeometry(r);
  }
  g_applying = false;
  // Children keep their distance from the parent's lower edge.
  if (resized)
    for (HWND c : core::QueryChildren(hwnd)) ApplyGeometry(c);
}

// The user or the window manager moved or sized a top-level window.
void NoteToolkitGeometry(HWND hwnd, const QRect& g) {
  if (g_applying) return;
  WinRec* rec = FindRec(hwnd);
  core::WindowInfo info;
  if (!rec || !rec->topLevel || !core::QueryWindowInfo(hwnd, &info) || info.minimized) return;
  LONG x = g.x(), y = ScreenHeight() - g.y() - g.height(), cx = g.width(), cy = g.height();
  if (x == info.x && y == info.y && cx == info.cx && cy == info.cy) return;
  core::NoteWindowGeometry(hwnd, x, y, cx, cy);
  if (cx != info.cx || cy != info.cy) {
    rec->cx = cx;
    rec->cy = cy;
    if (!rec->control) ResizeImage(*rec, cx, cy);
    for (HWND c : core::QueryChildren(hwnd)) ApplyGeometry(c);
    WinPostMsg(hwnd, WM_SIZE, MPFROM2SHORT(info.cx, info.cy), MPFROM2SHORT(cx, cy));
    if (cx > info.cx || cy > info.cy) WinInvalidateRect(hwnd, nullptr, TRUE);
  }
}

void NoteToolkitMinimized(HWND hwnd, bool minimized) {
  core::WindowInfo before;
  if (!core::QueryWindowInfo(hwnd, &before) || before.minimized == minimized) return;
  core::NoteWindowMinimized(hwnd, minimized);
  if (!minimized) {
    // Back from the task list: the window gets its restore size.
    ApplyGeometry(hwnd);
    core::WindowInfo after;
    if (core::QueryWindowInfo(hwnd, &after) && (after.cx != before.cx || after.cy != before.cy))
      WinPostMsg(hwnd, WM_SIZE, MPFROM2SHORT(before.cx, before.cy),
                 MPFROM2SHORT(after.cx, after.cy));
    WinInvalidateRect(hwnd, nullptr, TRUE);
  }
}

QRect ToQtRect(const RECTL& rcl, LONG cy) {
  return QRect(rcl.xLeft, cy - rcl.yTop, rcl.xRight - rcl.xLeft, rcl.yTop - rcl.yBottom);
}

RECTL FromQtRect(const QRect& r, LONG cy) {
  return RECTL{r.x(), cy - r.y() - r.height(), r.x() + r.width(), cy - r.y()};
}

const QImage* BackingImage(HWND hwnd) {
  return FindRec(hwnd) ? EnsureImage(hwnd) : nullptr;
}

QImage GrabWindow(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  return w ? w->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

QRgb GrabPixel(const QImage& grab, LONG x, LONG y) {
  QPoint p = ToQtPixel(x, y, grab.height());
  return grab.rect().contains(p) ? grab.pixel(p) & 0xFFFFFF : 0xFFFFFFFFu;
}

}  // namespace tw::qt
