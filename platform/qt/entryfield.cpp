// Widgets of WC_ENTRYFIELD: a line edit. What the user types goes to the
// core (cut at the text limit); the program's texts are shown whole.
#include <QEvent>
#include <QLineEdit>

#include "platform/qt/stdcontrol.h"

namespace tw::qt {
namespace {

// EN_SETFOCUS and EN_KILLFOCUS from the widget's focus changes.
class FocusFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
      if (HWND h = WindowOf(qobject_cast<QWidget*>(obj)))
        core::EntryUserFocus(h, e->type() == QEvent::FocusIn);
    return QObject::eventFilter(obj, e);
  }
};

class EntryFieldControl : public StdControl {
 public:
  QWidget* create(HWND hwnd, QWidget* parent) override {
    auto* e = new QLineEdit(parent);
    ULONG style = Info(hwnd).style;
    e->setAlignment((style & ES_CENTER)  ? Qt::AlignHCenter
                    : (style & ES_RIGHT) ? Qt::AlignRight
                                         : Qt::AlignLeft);
    e->setFrame(style & ES_MARGIN);
    if (style & ES_UNREADABLE) e->setEchoMode(QLineEdit::Password);
    static FocusFilter* filter = new FocusFilter;
    e->installEventFilter(filter);
    QObject::connect(e, &QLineEdit::textEdited, e, [hwnd, e](const QString& text) {
      core::EntryUserText(hwnd, text.toStdString());
      // The core cuts at the limit in bytes; show what it kept.
      QString kept = QString::fromUtf8(Info(hwnd).text);
      if (kept != text) {
        int cursor = std::min<int>(e->cursorPosition(), kept.size());
        e->setText(kept);
        e->setCursorPosition(cursor);
      }
    });
    refresh(hwnd, e);
    return e;
  }

  void refresh(HWND hwnd, QWidget* w) override {
    auto* e = qobject_cast<QLineEdit*>(w);
    if (!e) return;
    QString text = QString::fromUtf8(Info(hwnd).text);
    // The limit is for typing; a longer text the program set stays whole.
    e->setMaxLength(std::max<int>(core::EntryTextLimit(hwnd), text.size()));
    if (e->text() != text) e->setText(text);
    e->setReadOnly(core::EntryReadOnly(hwnd));
  }
};

EntryFieldControl g_entryfield;

}  // namespace

TW_STD_CONTROL(WC_ENTRYFIELD, g_entryfield)

}  // namespace tw::qt
