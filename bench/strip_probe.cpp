// The bare Qt program the CPU benchmark measures against: one window, one
// image, a 40 ms timer that copies a 307 x 23 strip into the image and asks
// for that part to be shown. It links Qt alone, nothing of the layer.
// Run as "tw_strip_probe --child bare FD"; after 1.5 s of warm-up it measures
// TW_BENCH_CPU_SECONDS (20 by default) and writes "CPU-ms ticks" to FD.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char szLongName[] =
    "Quiet Evening Waltz for Strings (live at the Old Harbour Hall, second take).mp3";

double CpuMs() {
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return (double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
          double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3);
}

class Strip : public QWidget {
 public:
  Strip() : image(326, 110, QImage::Format_RGB32), strip(550, 24, QImage::Format_RGB32) {
    image.fill(Qt::black);
    strip.fill(Qt::black);
    QPainter p(&strip);
    p.setPen(Qt::red);
    p.drawText(0, 17, szLongName);
  }
  void Step() {
    offset = (offset + 1) % (550 - 307);
    QPainter p(&image);
    p.drawImage(QPoint(9, 10), strip, QRect(offset, 0, 307, 23));
    update(QRect(9, 10, 307, 23));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.drawImage(e->rect(), image, e->rect());
  }

 private:
  QImage image, strip;
  int offset = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  int fd = atoi(argv[3]);
  double window = 20;
  const int warmUpMs = 1500;
  if (const char* s = getenv("TW_BENCH_CPU_SECONDS"); s && atof(s) > 0) window = atof(s);
  QApplication app(argc, argv);
  Strip w;
  w.resize(326, 110);
  w.show();
  QTimer tick;
  long ticks = 0;
  bool measuring = false;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    w.Step();
    if (measuring) ++ticks;
  });
  tick.start(40);
  double cpu0 = 0;
  QTimer::singleShot(warmUpMs, [&] {
    cpu0 = CpuMs();
    measuring = true;
    QTimer::singleShot(int(window * 1000), [&] {
      std::string s = std::to_string(CpuMs() - cpu0) + " " + std::to_string(ticks) + "\n";
      if (write(fd, s.data(), s.size()) < 0) {
      }
      _exit(0);
    });
  });
  return app.exec();
}
