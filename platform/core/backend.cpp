// Backend selection and the null backend's answers.
#include "platform/core/backend.h"

#include <cstdio>
#include <mutex>

namespace tw {
namespace {

std::mutex g_backendLock;
// Never destroyed: threads of the layer (a player's watcher, the window
// channel) may still reach the backend while the process exits.
std::unique_ptr<WindowBackend>& g_backend = *new std::unique_ptr<WindowBackend>;
std::unique_ptr<WindowBackend> (*g_factory)() = nullptr;
// Constructed on first use: a static initializer of a test program may set
// it before this file's own statics are initialised.
MessageBoxAnswerer& Answerer() {
  static MessageBoxAnswerer answerer;
  return answerer;
}

}  // namespace

LONG WindowBackend::sysValue(LONG id) {
  switch (id) {
    case SV_CXSCREEN: return 1024;
    case SV_CYSCREEN: return 768;
    default: return 0;
  }
}

RECTL WindowBackend::screenRect(const RECTL& rcl) {
  (void)rcl;
  return RECTL{0, 0, sysValue(SV_CXSCREEN), sysValue(SV_CYSCREEN)};
}

ULONG WindowBackend::messageBox(const MessageBoxRequest& req) {
  // Headless and unanswered: say what would have been shown, answer safely.
  fprintf(stderr, "[message box] %s: %s\n", req.caption.c_str(), req.text.c_str());
  switch (req.flStyle & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return MBID_NO;
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCEL: return MBID_CANCEL;
    default: return MBID_OK;
  }
}

WindowBackend& windowBackend() {
  std::lock_guard g(g_backendLock);
  if (!g_backend) {
    if (g_factory)
      g_backend = g_factory();
    else
      g_backend = std::make_unique<WindowBackend>();
  }
  return *g_backend;
}

void setWindowBackend(std::unique_ptr<WindowBackend> backend) {
  std::lock_guard g(g_backendLock);
  g_backend = std::move(backend);
}

void setWindowBackendFactory(std::unique_ptr<WindowBackend> (*factory)()) {
  std::lock_guard g(g_backendLock);
  g_factory = factory;
}

void setMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  std::lock_guard g(g_backendLock);
  Answerer() = std::move(answerer);
}

const MessageBoxAnswerer& messageBoxAnswerer() {
  std::lock_guard g(g_backendLock);
  return Answerer();
}

}  // namespace tw
