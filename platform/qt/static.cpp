// Widgets of WC_STATIC: texts, group boxes, bitmaps and icons ("#id"), and
// filled or framed rectangles. They take no pointer input.
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "platform/qt/stdcontrol.h"

namespace tw::qt {
namespace {

// A group box as desktop dialogs draw one: an etched frame whose top line
// runs through the middle of the title, the title breaking it near the left.
class GroupFrame : public QWidget {
 public:
  explicit GroupFrame(QWidget* parent) : QWidget(parent) {}
  QString title;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFontMetrics fm(font());
    int top = title.isEmpty() ? 0 : fm.height() / 2;
    QRect text(8, 0, fm.horizontalAdvance(title) + 6, fm.height());
    // A text of the dialog standing on the frame breaks it like the title.
    QRegion clip = QRegion(rect());
    if (!title.isEmpty()) clip -= QRegion(text);
    for (QObject* o : parentWidget() ? parentWidget()->children() : QObjectList()) {
      auto* l = qobject_cast<QLabel*>(o);
      if (!l || !l->isVisible() || l->text().isEmpty() || !l->geometry().intersects(geometry()))
        continue;
      QRect at = style()->itemTextRect(QFontMetrics(l->font()), l->geometry(), l->alignment(), true,
                                       l->text());
      clip -= QRegion(at.adjusted(-3, 0, 3, 0).translated(-pos()));
    }
    p.setClipRegion(clip);
    // Etched: a dark line with a light one just inside it and below it.
    QRect r = rect().adjusted(0, top, -1, -1);
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(r.adjusted(1, 1, 0, 0));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (title.isEmpty()) return;
    p.setClipping(false);
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, title);
  }
};

class StaticControl : public StdControl {
 public:
  QWidget* create(HWND hwnd, QWidget* parent) override {
    ULONG kind = Info(hwnd).style & SS_PRIMARYSTYLES;
    QWidget* w;
    if (kind == SS_GROUPBOX) {
      w = new GroupFrame(parent);
    } else if (kind == SS_TEXT || kind == SS_BITMAP || kind == SS_ICON) {
      w = new QLabel(parent);
    } else {
      auto* f = new QFrame(parent);
      bool filled = kind == SS_FGNDRECT || kind == SS_HALFTONERECT || kind == SS_BKGNDRECT;
      f->setFrameShape(filled ? QFrame::NoFrame : QFrame::Box);
      f->setAutoFillBackground(filled);
      if (kind == SS_FGNDRECT) f->setBackgroundRole(QPalette::WindowText);
      if (kind == SS_HALFTONERECT) f->setBackgroundRole(QPalette::Mid);
      w = f;
    }
    // Clicks reach the controls below, as on the platform.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh(hwnd, w);
    return w;
  }

  void refresh(HWND hwnd, QWidget* w) override {
    core::WindowInfo info = Info(hwnd);
    ULONG kind = info.style & SS_PRIMARYSTYLES;
    if (auto* g = dynamic_cast<GroupFrame*>(w)) {
      g->title = ControlText(info.text);
      g->update();
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      if (kind == SS_TEXT) {
        Qt::Alignment a = (info.style & DT_CENTER)  ? Qt::AlignHCenter
                          : (info.style & DT_RIGHT) ? Qt::AlignRight
                                                    : Qt::AlignLeft;
        a |= (info.style & DT_VCENTER)  ? Qt::AlignVCenter
             : (info.style & DT_BOTTOM) ? Qt::AlignBottom
                                        : Qt::AlignTop;
        l->setAlignment(a);
        l->setWordWrap(info.style & DT_WORDBREAK);
        l->setText((info.style & DT_MNEMONIC) ? ControlText(info.text)
                                              : QString::fromUtf8(info.text));
        l->setTextFormat(Qt::PlainText);
      } else {
        l->setAlignment(Qt::AlignCenter);
        l->setPixmap(ResourcePixmap(info.text, kind == SS_ICON));
      }
    }
  }
};

StaticControl g_static;

}  // namespace

TW_STD_CONTROL(WC_STATIC, g_static)

}  // namespace tw::qt
