// The window channel: WinSendMsg, WinPostMsg and WinQueryWindowProcess for
// windows of another process of this user (another copy of the program).
// A window handle carries its process's tag, so a sender asks the
// endpoints of that tag; the process that owns the window delivers the
// message on the window's own thread and answers when the procedure has
// returned. Memory that came with a sent message is released once the
// procedure has returned (receivers copy what they keep); memory that came
// with a posted one stays the receiver's to free.
#include "platform/core/state.h"
#include "platform/dos/endpoint.h"

namespace tw::core {
namespace {

enum Op : ULONG { kQuery = 1, kSend = 2, kPost = 3 };

ULONG TagOf(HWND hwnd) {
  return hwnd >> 24;
}

void Serve(tw::dos::IncomingRequest& in) {
  const tw::dos::EndpointRequest& rq = in.request();
  tw::dos::EndpointReply rp;
  if (TagOf(rq.target) != ProcessHandleTag() || !WinIsWindow(0, rq.target)) {
    in.reply(rp);
    return;
  }
  rp.ok = true;
  rp.tid = 1;
  switch (rq.op) {
    case kQuery: break;
    case kSend:
      rp.value =
          reinterpret_cast<uintptr_t>(WinSendMsg(rq.target, rq.msg, rq.param[0], rq.param[1]));
      for (int i = 0; i < 2; ++i) DosFreeMem(in.block(i));
      break;
    case kPost:
      // Answer first: the posted message may end this process (WM_CLOSE)
      // before a later answer could leave.
      in.reply(rp);
      WinPostMsg(rq.target, rq.msg, rq.param[0], rq.param[1]);
      return;
    default: rp.ok = false;
  }
  in.reply(rp);
}

// Asks the process whose tag the handle carries; never this process.
bool Ask(ULONG op, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, tw::dos::EndpointReply* rp) {
  ULONG tag = TagOf(hwnd);
  if (tag == 0 || tag == ProcessHandleTag()) return false;
  tw::dos::EndpointRequest rq;
  rq.op = op;
  rq.target = hwnd;
  rq.msg = msg;
  rq.param[0] = mp1;
  rq.param[1] = mp2;
  return tw::dos::AskEndpoints(tag, rq, rp);
}

}  // namespace

void StartWindowChannel() {
  tw::dos::OpenEndpoint(ProcessHandleTag(), Serve);
}

bool RemoteSend(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* result) {
  Trace("xsend", hwnd, msg, mp1, mp2);
  tw::dos::EndpointReply rp;
  if (!Ask(kSend, hwnd, msg, mp1, mp2, &rp)) return false;
  *result = reinterpret_cast<MRESULT>(rp.value);
  return true;
}

bool RemotePost(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Trace("xpost", hwnd, msg, mp1, mp2);
  tw::dos::EndpointReply rp;
  return Ask(kPost, hwnd, msg, mp1, mp2, &rp);
}

bool RemoteQueryProcess(HWND hwnd, PID* pid, TID* tid) {
  tw::dos::EndpointReply rp;
  if (!Ask(kQuery, hwnd, 0, nullptr, nullptr, &rp)) return false;
  *pid = rp.pid;
  *tid = rp.tid;
  return true;
}

}  // namespace tw::core
