// Test backend of the entry probe: the real main on the toolkit-free core,
// with a screen width from TW_PROBE_CXSCREEN, and a report on stderr of what
// a user would see (message boxes, top-level windows) and of every song the
// controller is asked to queue.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/wincore.h"

namespace {

std::string OneLine(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

class ProbeBackend : public tw::WindowBackend {
 public:
  LONG sysValue(LONG id) override {
    const char* cx = std::getenv("TW_PROBE_CXSCREEN");
    if (id == SV_CXSCREEN && cx) return std::atoi(cx);
    return WindowBackend::sysValue(id);
  }
  ULONG messageBox(const tw::MessageBoxRequest& req) override {
    std::fprintf(stderr, "[probe] box %s|%s|%lu\n", req.caption.c_str(), OneLine(req.text).c_str(),
                 static_cast<unsigned long>(req.flStyle));
    return MBID_OK;
  }
  void windowCreated(HWND hwnd) override {
    tw::core::WindowInfo info;
    if (tw::core::QueryWindowInfo(hwnd, &info) && info.parent == HWND_DESKTOP)
      std::fprintf(stderr, "[probe] window %lu\n", static_cast<unsigned long>(info.id));
  }
};

struct Install {
  Install() {
    tw::setWindowBackendFactory([]() -> std::unique_ptr<tw::WindowBackend> {
      return std::make_unique<ProbeBackend>();
    });
  }
} install;

}  // namespace
