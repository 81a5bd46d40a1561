// The widgets of the standard controls (buttons, statics, entry fields, list
// boxes): shared helpers of their files. Not for the program's code.
#pragma once

#include <QPixmap>
#include <QString>
#include <string>

#include "platform/core/controls.h"
#include "platform/core/wincore.h"
#include "platform/pmres.h"
#include "platform/qt/qtwin.h"

namespace tw::qt {

// A control's widget maker that also brings the widget up to date with the
// state the core keeps for it (texts, check states, items, limits).
class StdControl : public ControlClass {
 public:
  virtual void refresh(HWND hwnd, QWidget* widget) = 0;
  void changed(HWND hwnd, QWidget* widget, unsigned changes) override {
    (void)changes;
    refresh(hwnd, widget);
  }
};

// Registers the widget maker of a standard class (and the core's class
// procedures); the object lives for the process.
void RegisterStdControl(const char* className, StdControl* control);

#define TW_STD_CONTROL(name, object)                                      \
  namespace {                                                             \
  struct object##_registrar {                                             \
    object##_registrar() { ::tw::qt::RegisterStdControl(name, &object); } \
  } object##_registrar_instance;                                          \
  }

// The picture a "#id" text names: a bitmap, or with pointer a pointer (null
// pixmap when there is none).
QPixmap ResourcePixmap(const std::string& text, bool pointer = false);
// A control text for Qt: "~" marks the mnemonic, "&" is a plain character.
QString ControlText(const std::string& text);
// The window's style and text from the core.
core::WindowInfo Info(HWND hwnd);

}  // namespace tw::qt
