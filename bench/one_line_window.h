// The minimal Qt Widgets window the start-up figures are measured against:
// one window the size of the control window that draws one line of text.
// Header-only, so that the baseline program links Qt Widgets and nothing
// else.
#pragma once

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace twbench {

// Shows the window and runs its loop; painted (if any) is called after each
// paint.
inline int RunOneLineWindow(int argc, char** argv, void (*painted)() = nullptr) {
  class OneLine : public QWidget {
   public:
    explicit OneLine(void (*painted)()) : painted_(painted) {}

   protected:
    void paintEvent(QPaintEvent*) override {
      {
        QPainter p(this);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("One line of text"));
      }
      if (painted_) painted_();
    }

   private:
    void (*painted_)();
  };
  QApplication app(argc, argv);
  OneLine w(painted);
  w.resize(326, 110);
  w.show();
  return app.exec();
}

}  // namespace twbench
