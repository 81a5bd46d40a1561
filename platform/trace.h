// The layer's trace on stderr, by channel: TW_TRACE=msg,session,prf (or 1
// for all). Layer-internal: every part of the layer may write to it.
#pragma once

#include <mutex>

#include "platform/pmdef.h"

namespace tw {

constexpr ULONG TRACE_MSG = 0x1;      // sends, posts, dispatches (also to other processes)
constexpr ULONG TRACE_SESSION = 0x2;  // player sessions started and stopped
constexpr ULONG TRACE_PRF = 0x4;      // profile files opened and written

bool TraceOn(ULONG flChannel);
ULONG TraceChannels(const char* pszSetting);  // what a TW_TRACE value turns on
// One line on a channel, printf style.
void TraceLine(ULONG flChannel, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
// Held while a line is written, so lines of several threads never mix.
std::mutex& TraceOutputLock();

}  // namespace tw
