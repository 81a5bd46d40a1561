// The start-up benchmark's baseline on a display: a minimal Qt Widgets
// program whose one window, the size of the control window, draws one line
// of text. It links Qt Widgets and nothing else.
#include "bench/one_line_window.h"

int main(int argc, char** argv) {
  return twbench::RunOneLineWindow(argc, argv);
}
