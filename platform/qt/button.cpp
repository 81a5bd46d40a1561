// Widgets of WC_BUTTON: push buttons (with "#id" bitmaps), check boxes and
// radio buttons. Clicks go to the core, which keeps the check states.
// Not done: BS_USERBUTTON drawing, BS_DEFAULT's Enter.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/stdcontrol.h"

namespace tw::qt {
namespace {

// The core keeps the radio groups, so Qt's own exclusivity is off; Qt's
// accessible button then calls the button a check box, and a screen reader
// says so. This class only gives radio buttons an accessible side of their own.
class RadioButton : public QRadioButton {
  Q_OBJECT

 public:
  using QRadioButton::QRadioButton;
};

class AccessibleRadio : public QAccessibleWidget {
 public:
  explicit AccessibleRadio(QAbstractButton* b) : QAccessibleWidget(b, QAccessible::RadioButton) {}

  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
  }
  QString text(QAccessible::Text t) const override {
    QString s = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !s.isEmpty()) return s;
    // The label without its mnemonic marks ("&&" is a literal '&').
    const QString label = button()->text();
    for (qsizetype i = 0; i < label.size(); ++i) {
      if (label[i] == u'&' && i + 1 < label.size()) ++i;
      s += label[i];
    }
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (!button()->isEnabled()) return;
    if (action == pressAction() || action == toggleAction())
      button()->click();
    else
      QAccessibleWidget::doAction(action);
  }
};

QAccessibleInterface* RadioFactory(const QString& className, QObject* object) {
  if (className == QLatin1String(RadioButton::staticMetaObject.className()) && object &&
      object->isWidgetType())
    return new AccessibleRadio(static_cast<QAbstractButton*>(object));
  return nullptr;
}

class ButtonControl : public StdControl {
 public:
  QWidget* create(HWND hwnd, QWidget* parent) override {
    core::WindowInfo info = Info(hwnd);
    ULONG kind = info.style & BS_PRIMARYSTYLES;
    QAbstractButton* b;
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
        kind == BS_AUTO3STATE) {
      auto* c = new QCheckBox(parent);
      c->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
      b = c;
    } else if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
      static const bool fFactory = (QAccessible::installFactory(RadioFactory), true);
      (void)fFactory;
      b = new RadioButton(parent);
      b->setAutoExclusive(false);  // the core clears the others of the group
    } else {
      auto* p = new QPushButton(parent);
      p->setAutoDefault(false);
      b = p;
    }
    b->setFocusPolicy((info.style & BS_NOPOINTERFOCUS) ? Qt::TabFocus : Qt::StrongFocus);
    QPointer<QAbstractButton> guard(b);
    QObject::connect(b, &QAbstractButton::clicked, b, [this, hwnd, guard] {
      core::ButtonUserClick(hwnd);
      // Qt toggled by itself; the core's state is what counts.
      if (guard && WidgetOf(hwnd) == guard) refresh(hwnd, guard);
    });
    refresh(hwnd, b);
    return b;
  }

  void refresh(HWND hwnd, QWidget* w) override {
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b) return;
    core::WindowInfo info = Info(hwnd);
    QPixmap pm = (info.style & BS_BITMAP) ? ResourcePixmap(info.text) : QPixmap();
    if (!pm.isNull()) {
      b->setText(QString());
      b->setIcon(QIcon(pm));
      b->setIconSize(pm.size());
    } else {
      b->setIcon(QIcon());
      b->setText(ControlText(info.text));
    }
    USHORT state = core::ButtonCheckState(hwnd);
    if (auto* c = qobject_cast<QCheckBox*>(b))
      c->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
    else if (qobject_cast<QRadioButton*>(b))
      b->setChecked(state != 0);
  }
};

ButtonControl g_button;

}  // namespace

TW_STD_CONTROL(WC_BUTTON, g_button)

}  // namespace tw::qt

#include "button.moc"
