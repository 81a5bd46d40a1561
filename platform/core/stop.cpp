// A stop signal closes the program as the Close command of its main windows
// would: each top-level window of the GUI thread that no other window owns
// gets WM_CLOSE. Without such a window the GUI thread's loop is told to end.
#include "platform/core/state.h"
#include "platform/core/wincore.h"
#include "platform/dos/stopsignal.h"

namespace tw::core {

void CloseMainWindows() {
  std::vector<HWND> mains;
  std::shared_ptr<Queue> gui;
  {
    std::lock_guard g(state().lock);
    gui = state().guiQueue;
    for (HWND h : state().desktopChildren) {
      Window* w = FindWindow(h);
      if (w && gui && w->queue == gui && (w->owner == 0 || w->owner == HWND_DESKTOP))
        mains.push_back(h);
    }
  }
  if (!gui) return;
  for (HWND h : mains) WinPostMsg(h, WM_CLOSE, nullptr, nullptr);
  if (mains.empty()) {
    QMSG m{};
    m.msg = WM_QUIT;
    {
      std::lock_guard g(gui->m);
      if (!gui->alive) return;
      gui->posted.push_back(m);
      gui->woken = true;
    }
    gui->cv.notify_all();
    if (gui->gui) windowBackend().wake();
  }
}

void StartStopSignals() {
  tw::dos::OnStopSignal(CloseMainWindows);
}

}  // namespace tw::core
