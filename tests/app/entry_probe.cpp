// Test half of the entry probe (the program's real main): message boxes are
// answered and reported on stderr instead of shown, and every call of the
// queue controller is reported there too (HandleCmd is wrapped at link time),
// so a test sees what a user would see and what was queued. The dialogs it
// loads are reported too, and TW_PROBE_CXSCREEN stands in for the screen's
// width.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/backend.h"
#include "queue/handlecmd.h"

namespace {

std::string OneLine(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

struct Install {
  Install() {
    tw::setMessageBoxAnswerer([](const tw::MessageBoxRequest& req) -> ULONG {
      std::fprintf(stderr, "[probe] box %s|%s|%lu\n", req.caption.c_str(),
                   OneLine(req.text).c_str(), static_cast<unsigned long>(req.flStyle));
      return MBID_OK;
    });
  }
} install;

}  // namespace

// HandleCmd(HWND, MPARAM, ULONG) under its linker name.
extern "C" MRESULT __real__Z9HandleCmdjPvj(HWND hwnd, MPARAM mp, ULONG cmd);
extern "C" MRESULT __wrap__Z9HandleCmdjPvj(HWND hwnd, MPARAM mp, ULONG cmd) {
  bool song = cmd == 0 || cmd == 2 || cmd == 3;
  std::fprintf(stderr, "[probe] cmd %lu %s\n", static_cast<unsigned long>(cmd),
               song && mp ? static_cast<const char*>(mp) : "");
  return __real__Z9HandleCmdjPvj(hwnd, mp, cmd);
}

// WinQuerySysValue(HWND, LONG) and WinLoadDlg under their linker names.
extern "C" LONG __real__Z16WinQuerySysValueji(HWND hwnd, LONG id);
extern "C" LONG __wrap__Z16WinQuerySysValueji(HWND hwnd, LONG id) {
  const char* cx = std::getenv("TW_PROBE_CXSCREEN");
  if (id == SV_CXSCREEN && cx) return std::atoi(cx);
  return __real__Z16WinQuerySysValueji(hwnd, id);
}

extern "C" HWND __real__Z10WinLoadDlgjjPFPvjjS_S_EjjS_(HWND parent, HWND owner, PFNWP proc,
                                                       HMODULE hmod, ULONG id, PVOID params);
extern "C" HWND __wrap__Z10WinLoadDlgjjPFPvjjS_S_EjjS_(HWND parent, HWND owner, PFNWP proc,
                                                       HMODULE hmod, ULONG id, PVOID params) {
  std::fprintf(stderr, "[probe] dlg %lu\n", static_cast<unsigned long>(id));
  return __real__Z10WinLoadDlgjjPFPvjjS_S_EjjS_(parent, owner, proc, hmod, id, params);
}
