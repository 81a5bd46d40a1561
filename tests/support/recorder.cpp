// The recording window class and the helpers of message-sequence tests.
#include "tests/support/recorder.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/core/wincore.h"

namespace twtest {
namespace {

std::recursive_mutex g_lock;  // the recorder may be reached from several threads
std::vector<Rec> g_log;
std::set<ULONG> g_only;
std::set<ULONG> g_strings;
std::map<ULONG, std::function<MRESULT(HWND, MPARAM, MPARAM)>> g_replies;

// Logs the message if the filter lets it through, then answers it. The reply is copied under the
// lock but called after its release, so a reply that takes long or waits for another thread does
// not block the recorder.
MRESULT RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::function<MRESULT(HWND, MPARAM, MPARAM)> reply;
  {
    std::lock_guard g(g_lock);
    bool log = g_only.empty() ? (msg != WM_CREATE && msg != WM_DESTROY && msg != WM_PAINT &&
                                 msg != WM_TIMER && msg != WM_SIZE)
                              : g_only.count(msg) > 0;
    if (log) {
      // Whatever was not delivered as posted counts as sent.
      Rec r{WinQueryWindowUShort(hwnd, QWS_ID), msg, reinterpret_cast<uintptr_t>(mp1),
            reinterpret_cast<uintptr_t>(mp2),
            tw::core::CurrentDelivery() != tw::core::Delivery::kPosted};
      if (g_strings.count(msg)) {
        // The texts are copied now because the sender's buffers may be gone by the time the log is
        // compared.
        r.s1 = mp1 ? static_cast<const char*>(mp1) : "";
        r.s2 = mp2 ? static_cast<const char*>(mp2) : "";
      }
      g_log.push_back(r);
    }
    auto it = g_replies.find(msg);
    if (it != g_replies.end()) reply = it->second;
  }
  if (reply) return reply(hwnd, mp1, mp2);
  // An area left invalid would bring WM_PAINT again and again, and Pump would not run dry. A reply
  // registered for WM_PAINT returns above and has to validate by itself.
  if (msg == WM_PAINT) WinValidateRect(hwnd, nullptr, FALSE);
  return nullptr;
}

}  // namespace

void Recorder::Register(HAB hab) {
  WinRegisterClass(hab, "TWTestRecorder", RecorderProc, 0, 16);
}

HWND Recorder::Create(HWND parent, ULONG id, HWND owner, ULONG style) {
  return WinCreateWindow(parent, "TWTestRecorder", "", style, 0, 0, 100, 100, owner, HWND_TOP, id,
                         nullptr, nullptr);
}

std::vector<Rec>& Recorder::Log() {
  return g_log;
}

void Recorder::Clear() {
  std::lock_guard g(g_lock);
  g_log.clear();
}

void Recorder::Only(std::vector<ULONG> msgs) {
  std::lock_guard g(g_lock);
  // Replaces the earlier filter instead of adding to it.
  g_only = std::set<ULONG>(msgs.begin(), msgs.end());
}

void Recorder::CaptureStrings(ULONG msg) {
  std::lock_guard g(g_lock);
  g_strings.insert(msg);
}

void Recorder::Reply(ULONG msg, std::function<MRESULT(HWND, MPARAM, MPARAM)> fn) {
  std::lock_guard g(g_lock);
  g_replies[msg] = std::move(fn);
}

void Recorder::Reset() {
  std::lock_guard g(g_lock);
  g_log.clear();
  g_only.clear();
  g_strings.clear();
  g_replies.clear();
}

std::string Describe(const Rec& r) {
  std::ostringstream o;
  o << (r.sent ? "sent   " : "posted ") << tw::core::MessageName(r.msg, r.id) << " to " << r.id;
  if (!r.s1.empty() || !r.s2.empty())
    o << " (\"" << r.s1 << "\", \"" << r.s2 << "\")";
  else
    o << " (" << r.mp1 << ", " << r.mp2 << ")";
  return o.str();
}

::testing::AssertionResult SameMessages(const std::string& what, const std::vector<Rec>& got,
                                        const std::vector<Rec>& want) {
  // got is usually the live log, so it is copied under the lock; the comparison and the failure
  // text then show the same state even if another thread logs meanwhile.
  std::vector<Rec> copy;
  std::set<ULONG> strings;
  {
    std::lock_guard g(g_lock);
    copy = got;
    strings = g_strings;
  }
  bool same = copy.size() == want.size();
  // Skipped when the sizes differ, which also keeps want[i] in range; otherwise it ends at the
  // first mismatch.
  for (size_t i = 0; same && i < copy.size(); ++i) {
    const Rec& a = copy[i];
    const Rec& b = want[i];
    same = a.id == b.id && a.msg == b.msg && a.sent == b.sent;
    if (same && strings.count(a.msg))
      same = a.s1 == b.s1 && a.s2 == b.s2;
    else if (same)
      same = a.mp1 == b.mp1 && a.mp2 == b.mp2;
  }
  if (same) return ::testing::AssertionSuccess();
  std::ostringstream o;
  o << what << ": messages differ\n  expected:\n";
  for (const Rec& r : want) o << "    " << Describe(r) << "\n";
  o << "  received:\n";
  for (const Rec& r : copy) o << "    " << Describe(r) << "\n";
  return ::testing::AssertionFailure() << o.str();
}

void Pump(HAB hab) {
  QMSG q;
  while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
    // WM_QUIT is taken off the queue and ends the round; messages behind it stay for the next
    // call.
    if (q.msg == WM_QUIT) break;
    WinDispatchMsg(hab, &q);
  }
}

// Each round empties the queue, tests pred, then checks the deadline, so pred is tested at least
// once even with a timeout of 0. The deadline is not checked while a message is being handled, so
// a slow handler can overrun it.
bool PumpUntil(HAB hab, const std::function<bool()>& pred, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // A timer wakes the wait now and then, so the condition is looked at often.
  ULONG timer = WinStartTimer(hab, 0, 0, 10);
  bool ok = false;
  for (;;) {
    Pump(hab);
    if (pred()) {
      ok = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    QMSG q;
    // Blocks until a message comes; without the timer an idle queue would never let the deadline
    // be checked.
    if (!WinGetMsg(hab, &q, 0, 0, 0)) {
      // WM_QUIT: keep it for the caller's own loop.
      WinPostMsg(0, WM_QUIT, q.mp1, q.mp2);
      ok = pred();
      break;
    }
    WinDispatchMsg(hab, &q);
  }
  // Every way out of the loop breaks to here, so the timer does not outlive the call.
  WinStopTimer(hab, 0, timer);
  return ok;
}

Pm::Pm() {
  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  Recorder::Register(hab);
  // The recorder's state is global, so the log, filters and replies of an earlier test are cleared
  // here.
  Recorder::Reset();
}

// Undone in reverse order: the queue goes before the anchor block it was created with.
Pm::~Pm() {
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace twtest
