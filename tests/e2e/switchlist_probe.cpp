// Shows a task-list frame "Probe Frame" on the real desktop, waits until the
// window manager lists it, and prints the window list, one entry a line:
//   VISIBILITY|OWN-OR-OTHER|TITLE
// With "raise TITLE" it then gives the entry of that title the focus.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os2.h"
#include "tests/support/recorder.h"

static std::vector<SWENTRY> Entries(HAB hab) {
  ULONG n = WinQuerySwitchList(hab, nullptr, 0);
  std::vector<char> buf(n * sizeof(SWENTRY) + sizeof(ULONG));
  auto* block = reinterpret_cast<PSWBLOCK>(buf.data());
  n = WinQuerySwitchList(hab, block, static_cast<ULONG>(buf.size()));
  return std::vector<SWENTRY>(block->aswentry, block->aswentry + n);
}

int main(int argc, char** argv) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_TASKLIST, 0, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Probe Frame", WS_VISIBLE, 10, 10, 200, 100,
                               0, HWND_TOP, 0, &fcd, nullptr);
  if (!frame) return 1;
  std::vector<SWENTRY> entries;
  bool listed = twtest::PumpUntil(
      hab,
      [&] {
        entries = Entries(hab);
        for (const SWENTRY& e : entries)
          if (e.swctl.hwnd == frame && e.swctl.ulDesktopId != 0) return true;
        return false;
      },
      5000);
  if (!listed) fprintf(stderr, "the window manager does not list the probe's frame\n");
  for (const SWENTRY& e : entries)
    printf("%s|%s|%s\n", e.swctl.uchVisibility == SWL_INVISIBLE ? "invisible" : "visible",
           e.swctl.hwnd == frame ? "own" : "other", e.swctl.szSwtitle);
  if (argc == 3 && strcmp(argv[1], "raise") == 0) {
    for (const SWENTRY& e : entries)
      if (strcmp(e.swctl.szSwtitle, argv[2]) == 0)
        return WinSetFocus(HWND_DESKTOP, e.swctl.hwnd) ? 0 : 3;
    return 2;
  }
  return listed ? 0 : 1;
}
