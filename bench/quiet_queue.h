// A queue controller for benchmarks: the main thread's message queue, a
// control window and an info zone that answer nothing, and player threads
// that only free their argument.
#pragma once

#include <cstdlib>

#include "app/tunewell.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/settings.h"

namespace twbench {

inline MRESULT EXPENTRY fnQuiet(HWND, ULONG, MPARAM, MPARAM) {
  return 0;
}
inline void FreeStart(ULONG_PTR p) {
  FreeSessionStart(reinterpret_cast<SESSION_START*>(p));
}

struct QuietQueue {
  QuietQueue() {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "TWBenchQuiet", fnQuiet, 0, 0);
    hwndMain = WinCreateWindow(HWND_OBJECT, "TWBenchQuiet", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 8000,
                               nullptr, nullptr);
    WinCreateWindow(hwndMain, "TWBenchQuiet", "", 0, 0, 0, 10, 10, hwndMain, HWND_TOP, ID_INFOZONE,
                    nullptr, nullptr);
    SetControlWindow(hwndMain);
    pfnPlayerThread = FreeStart;
    GenOptions.fAutoPlay = 0;
  }
  // Stop twice: stopped, then emptied.
  void Empty() const {
    HandleCmd(hwndMain, MPVOID, CMD_STOP);
    HandleCmd(hwndMain, MPVOID, CMD_STOP);
  }
  HAB hab;
  HMQ hmq;
  HWND hwndMain = 0;
};

}  // namespace twbench
