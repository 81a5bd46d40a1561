// Message names for the trace: the platform's own and those the program
// registers, and the line of the "msg" channel.
#include "platform/trace.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include "platform/core/state.h"
#include "platform/pmres.h"

namespace tw::core {
namespace {

// The program's private message names, by (receiver's window id, message);
// receiver 0 stands for every receiver without a name of its own.
struct Names {
  // Guards byIdMsg, since one thread may register names while another is tracing.
  std::mutex m;
  std::map<std::pair<ULONG, ULONG>, std::string> byIdMsg;
};
Names& names() {
  // Built on first use, so a registration made from another static initializer still finds a
  // constructed map.
  static Names n;
  return n;
}

// Looks for the receiver's own name first, then for the one under receiver 0; an empty string
// means that neither is registered. It returns a copy because the map may change once the lock is
// released.
std::string PrivateName(ULONG msg, ULONG idReceiver) {
  Names& n = names();
  std::lock_guard g(n.m);
  auto it = n.byIdMsg.find({idReceiver, msg});
  if (it == n.byIdMsg.end()) it = n.byIdMsg.find({0, msg});
  return it == n.byIdMsg.end() ? std::string() : it->second;
}

}  // namespace

std::string MessageName(ULONG msg, ULONG idReceiver) {
  struct Name {
    ULONG msg;
    const char* name;
  };
  static const Name names[] = {
      {WM_NULL, "WM_NULL"},
      {WM_CREATE, "WM_CREATE"},
      {WM_DESTROY, "WM_DESTROY"},
      {WM_ENABLE, "WM_ENABLE"},
      {WM_SHOW, "WM_SHOW"},
      {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"},
      {WM_ADJUSTWINDOWPOS, "WM_ADJUSTWINDOWPOS"},
      {WM_SETWINDOWPARAMS, "WM_SETWINDOWPARAMS"},
      {WM_QUERYWINDOWPARAMS, "WM_QUERYWINDOWPARAMS"},
      {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_COMMAND, "WM_COMMAND"},
      {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
      {WM_HELP, "WM_HELP"},
      {WM_PAINT, "WM_PAINT"},
      {WM_TIMER, "WM_TIMER"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_QUIT, "WM_QUIT"},
      {WM_CONTROL, "WM_CONTROL"},
      {WM_INITDLG, "WM_INITDLG"},
      {WM_MINMAXFRAME, "WM_MINMAXFRAME"},
      {WM_TRACKFRAME, "WM_TRACKFRAME"},
      {WM_SETICON, "WM_SETICON"},
      {WM_QUERYICON, "WM_QUERYICON"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_BUTTON1DOWN, "WM_BUTTON1DOWN"},
      {WM_BUTTON1UP, "WM_BUTTON1UP"},
      {WM_BUTTON1DBLCLK, "WM_BUTTON1DBLCLK"},
      {WM_BUTTON2DOWN, "WM_BUTTON2DOWN"},
      {WM_BUTTON2UP, "WM_BUTTON2UP"},
      {WM_BUTTON2DBLCLK, "WM_BUTTON2DBLCLK"},
      {WM_CHAR, "WM_CHAR"},
      {WM_MENUSELECT, "WM_MENUSELECT"},
      {WM_MENUEND, "WM_MENUEND"},
      {WM_BUTTON1MOTIONSTART, "WM_BUTTON1MOTIONSTART"},
      {WM_BUTTON1MOTIONEND, "WM_BUTTON1MOTIONEND"},
      {WM_BUTTON2MOTIONSTART, "WM_BUTTON2MOTIONSTART"},
      {WM_BUTTON2MOTIONEND, "WM_BUTTON2MOTIONEND"},
      {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
      {DM_DRAGLEAVE, "DM_DRAGLEAVE"},
      {DM_DRAGOVER, "DM_DRAGOVER"},
      {DM_DROP, "DM_DROP"},
  };
  // A name in this table wins over a registered one, since PrivateName is asked only after this
  // search has failed.
  for (const Name& n : names)
    if (n.msg == msg) return n.name;
  char buf[32];
  // This test has to come before the subtraction below, which is unsigned and would wrap for a
  // smaller number.
  if (msg < WM_USER) {
    snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(msg));
    return buf;
  }
  snprintf(buf, sizeof buf, "WM_USER+%u", static_cast<unsigned>(msg - WM_USER));
  std::string name = PrivateName(msg, idReceiver);
  // With the name FOO registered for it, message WM_USER+5 reads "WM_USER+5 FOO"; without one it
  // reads "WM_USER+5".
  return name.empty() ? std::string(buf) : std::string(buf) + " " + name;
}

void Trace(const char* how, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!TraceOn(tw::TRACE_MSG)) return;
  ULONG id = 0;
  std::string cls;
  {
    // Id and class are copied out under the state lock, which is released before the names and
    // output locks are taken, so this function never holds two of them at once. For an unknown
    // handle they stay 0 and empty.
    std::lock_guard g(state().lock);
    if (Window* w = FindWindow(hwnd)) {
      id = w->id;
      cls = w->className;
    }
  }
  std::string name = MessageName(msg, id);
  std::lock_guard g(TraceOutputLock());
  fprintf(stderr, "[tw] %-6s %-22s to %u (0x%08X %s) mp1=%p mp2=%p\n", how, name.c_str(),
          static_cast<unsigned>(id), static_cast<unsigned>(hwnd), cls.c_str(), mp1, mp2);
}

}  // namespace tw::core

void TwRegisterMessageNames(const TWMSGNAME* table, size_t count) {
  auto& n = tw::core::names();
  std::lock_guard g(n.m);
  // The names are copied, so the table need not outlive the call; pszName must not be null. A
  // later entry with the same receiver and message replaces the earlier one.
  for (size_t i = 0; i < count; i++)
    n.byIdMsg[{table[i].idReceiver, table[i].msg}] = table[i].pszName;
}
