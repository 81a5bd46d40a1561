// The Qt side of dialogs, menus and presentation parameters: popup menus as
// QMenu, fonts and colours on widgets, and bringing control widgets up to
// date when the core's state changes. The dialog keys are in dlgkeys.cpp.
// Not done: action bars (menus in a frame), Enter for the default button.
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <map>
#include <mutex>

#include "platform/qt/qtinternal.h"
#include "platform/qt/stdcontrol.h"

namespace tw::qt {
namespace {

std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
std::map<std::string, StdControl*>& Registry() {
  static std::map<std::string, StdControl*> r;
  return r;
}

StdControl* FindStdControl(const std::string& cls) {
  std::lock_guard g(RegistryLock());
  auto it = Registry().find(cls);
  return it == Registry().end() ? nullptr : it->second;
}

// The average character width of the dialog font on the larger screens, and
// the pixel size of the dialog font on the smaller ones.
constexpr LONG kFullUnitWidth = 8;
constexpr int kSmallScreenPixels = 11;

}  // namespace

QFont DialogFont() {
  // The dialog font follows the screen as the dialog units do: where a unit
  // is 1.5 pixels across instead of 2 (screens 800 or 640 across, with
  // template 108), the face is the condensed cut, 11 pixels high, so the
  // templates' labels still fit their controls.
  QFont f = DefaultFont();
  if (core::DlgFontAvgCharWidth() < kFullUnitWidth) {
    f.setStretch(QFont::Condensed);
    f.setPixelSize(kSmallScreenPixels);
  }
  return f;
}

namespace {

void ApplyPresParams(HWND hwnd, QWidget* w) {
  std::string v;
  if (core::QueryPresParam(hwnd, PP_FONTNAMESIZE, &v, false)) {
    // "8.Helv": the point size, then the face; every face is the layer's
    // sans-serif except the monospaced ones.
    // The platform's small sizes ("8.Helv", its usual dialog font) are read
    // as the size they were on its screens, never smaller than the dialog
    // font, so a window that asks for them stays readable; sizes shrink on
    // the smaller screens as the dialog font does.
    QFont f = DialogFont();
    int least = f.pixelSize();
    size_t dot = v.find('.');
    int size = atoi(v.c_str());
    if (size > 0)
      f.setPixelSize(
          std::max<int>(least, size * 96 / 72 * core::DlgFontAvgCharWidth() / kFullUnitWidth));
    std::string face = dot == std::string::npos ? "" : v.substr(dot + 1);
    if (face.find("Courier") != std::string::npos || face.find("Mono") != std::string::npos) {
      f.setFamily(QStringLiteral("DejaVu Sans Mono"));
      f.setStyleHint(QFont::Monospace);
      f.setStretch(QFont::Unstretched);
    }
    w->setFont(f);
  } else {
    w->setFont(QFont());  // back to what the parent gives
  }
  QPalette pal = w->palette();
  auto rgb = [&](ULONG id, QRgb* out) {
    std::string c;
    if (!core::QueryPresParam(hwnd, id, &c, false) || c.size() < 4) return false;
    ULONG value;
    memcpy(&value, c.data(), 4);
    *out = qRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return true;
  };
  QRgb c;
  if (rgb(PP_FOREGROUNDCOLOR, &c))
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      pal.setColor(role, QColor(c));
  if (rgb(PP_BACKGROUNDCOLOR, &c)) {
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
      pal.setColor(role, QColor(c));
    w->setAutoFillBackground(true);
  }
  w->setPalette(pal);
}

void AddItems(QMenu* menu, HWND hwndMenu, std::function<void(ULONG)> choose, LONG idItem,
              QAction** atItem) {
  for (const core::MenuItemInfo& it : core::MenuItems(hwndMenu)) {
    if (it.afStyle & MIS_SEPARATOR) {
      menu->addSeparator();
      continue;
    }
    QString text = ControlText(it.text);
    QAction* a;
    if (it.hwndSubMenu) {
      QMenu* sub = menu->addMenu(text);
      AddItems(sub, it.hwndSubMenu, choose, idItem, atItem);
      a = sub->menuAction();
    } else {
      a = menu->addAction(text);
      USHORT id = it.id;
      QObject::connect(a, &QAction::triggered, menu, [choose, id] { choose(id); });
    }
    a->setCheckable(it.afAttribute & MIA_CHECKED);
    a->setChecked(it.afAttribute & MIA_CHECKED);
    a->setEnabled(!(it.afAttribute & MIA_DISABLED));
    if (it.id == idItem && atItem) *atItem = a;
  }
}

class QtControlView : public core::ControlView {
 public:
  void dialogCreated(HWND hwndDlg, ULONG flFrame) override {
    SetFrameFlags(hwndDlg, flFrame);  // the template's title bar, system menu ...
    InstallDialogKeys();
  }

  void contentChanged(HWND hwnd) override {
    QWidget* w = WidgetOf(hwnd);
    if (!w) return;
    if (StdControl* c = FindStdControl(Info(hwnd).className)) c->refresh(hwnd, w);
  }

  void presParamChanged(HWND hwnd, ULONG) override {
    if (QWidget* w = WidgetOf(hwnd)) ApplyPresParams(hwnd, w);
  }

  bool showPopupMenu(const core::PopupMenuRequest& req, std::function<void(ULONG)> done) override {
    if (!QApplication::instance()) return false;
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("twPopupMenu"));
    menu->setProperty("twHwnd", QVariant::fromValue<qulonglong>(req.hwndMenu));
    QAction* atItem = nullptr;
    AddItems(menu, req.hwndMenu, done, req.idItem, &atItem);
    // Qt hides the menu before it reports the chosen action; nothing chosen
    // is known only once the hiding has been handled.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, done] {
      QTimer::singleShot(0, [done] { done(0); });
      DeleteLater(menu);
    });
    QPoint at(req.ptlDesktop.x, ScreenHeight() - 1 - req.ptlDesktop.y);
    menu->popup(at, (req.fs & PU_POSITIONONITEM) ? atItem : nullptr);
    return true;
  }
};

struct InstallView {
  InstallView() {
    static QtControlView view;
    core::SetControlView(&view);
  }
} g_installView;

}  // namespace

void RegisterStdControl(const char* className, StdControl* control) {
  {
    std::lock_guard g(RegistryLock());
    Registry()[className] = control;
  }
  core::RegisterControlClasses();
  RegisterControlClass(className, control);
}

QPixmap ResourcePixmap(const std::string& text, bool pointer) {
  if (text.size() < 2 || text[0] != '#') return QPixmap();
  ULONG id = static_cast<ULONG>(strtoul(text.c_str() + 1, nullptr, 10));
  const char* const* xpm = pointer ? TwFindPointer(id) : TwFindBitmap(id);
  if (!xpm && pointer) xpm = TwFindBitmap(id);
  return xpm ? QPixmap::fromImage(DecodeXpm(xpm)) : QPixmap();
}

QString ControlText(const std::string& text) {
  QString out;
  for (QChar ch : QString::fromUtf8(text)) {
    if (ch == u'&')
      out += QStringLiteral("&&");
    else if (ch == u'~')
      out += u'&';
    else
      out += ch;
  }
  return out;
}

core::WindowInfo Info(HWND hwnd) {
  core::WindowInfo info;
  core::QueryWindowInfo(hwnd, &info);
  return info;
}

}  // namespace tw::qt
