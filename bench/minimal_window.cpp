// The start-up benchmark's baseline on a display: a minimal Qt Widgets
// program whose one window, the size of the control window, draws one line
// of text. It links Qt Widgets and nothing else.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class OneLine : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("One line of text"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  OneLine w;
  w.resize(326, 110);
  w.show();
  return app.exec();
}
