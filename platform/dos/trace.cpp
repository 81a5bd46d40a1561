// The layer's trace on stderr, by channel. TW_TRACE names the channels:
// "msg" (sends, posts, dispatches), "session" (player sessions), "prf"
// (profile files), separated by commas; "1" or "all" turns on every channel.
// It lives at the bottom of the layer, so every part may write to it.
#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tw {

ULONG TraceChannels(const char* pszSetting) {
  if (!pszSetting || !*pszSetting || !strcmp(pszSetting, "0")) return 0;
  if (!strcmp(pszSetting, "1") || !strcmp(pszSetting, "all")) return ~ULONG{0};
  ULONG fl = 0;
  std::string_view rest = pszSetting;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view word = rest.substr(0, comma);
    if (word == "msg") fl |= TRACE_MSG;
    if (word == "session") fl |= TRACE_SESSION;
    if (word == "prf") fl |= TRACE_PRF;
    if (word == "all") fl = ~ULONG{0};
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return fl;
}

bool TraceOn(ULONG flChannel) {
  static const ULONG fl = TraceChannels(getenv("TW_TRACE"));
  return (fl & flChannel) != 0;
}

std::mutex& TraceOutputLock() {
  static std::mutex m;
  return m;
}

void TraceLine(ULONG flChannel, const char* pszFormat, ...) {
  if (!TraceOn(flChannel)) return;
  char buf[512];
  va_list args;
  va_start(args, pszFormat);
  vsnprintf(buf, sizeof buf, pszFormat, args);
  va_end(args);
  std::lock_guard g(TraceOutputLock());
  fprintf(stderr, "[tw] %s\n", buf);
}

}  // namespace tw
