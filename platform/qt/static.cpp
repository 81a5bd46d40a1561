// Widgets of WC_STATIC: texts, group boxes, bitmaps and icons ("#id"), and
// filled or framed rectangles. They take no pointer input.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

#include "platform/qt/stdcontrol.h"

namespace tw::qt {
namespace {

class StaticControl : public StdControl {
 public:
  QWidget* create(HWND hwnd, QWidget* parent) override {
    ULONG kind = Info(hwnd).style & SS_PRIMARYSTYLES;
    QWidget* w;
    if (kind == SS_GROUPBOX) {
      w = new QGroupBox(parent);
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
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
      g->setTitle(ControlText(info.text));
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
