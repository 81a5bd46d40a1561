// The window channel: WinSendMsg, WinPostMsg and WinQueryWindowProcess for
// windows of another process of this user (another copy of the program).
// A window handle carries its process's tag, so a sender asks the
// endpoints of that tag; the process that owns the window delivers the
// message on the window's own thread and answers when the procedure has
// returned.
//
// A parameter from another process is either memory given with the message
// or zero: any other number could be taken for an address of this process,
// so a message with one is refused. Memory that came with a message is
// released once the receiver is done with it: for a sent message when the
// procedure has returned, for a posted one when it has been dispatched
// (receivers copy what they keep).
#include "platform/core/state.h"
#include "platform/dos/endpoint.h"

namespace tw::core {
namespace {

enum Op : ULONG { kQuery = 1, kSend = 2, kPost = 3 };

ULONG TagOf(HWND hwnd) {
  return hwnd >> 24;
}

bool ParamsCameWithMemory(const tw::dos::IncomingRequest& in) {
  for (int i = 0; i < 2; ++i)
    if (in.request().param[i] && !in.block(i)) return false;
  return true;
}

// Runs on the endpoint's thread, which must never wait for a procedure.
void Serve(std::shared_ptr<tw::dos::IncomingRequest> in) {
  const tw::dos::EndpointRequest& rq = in->request();
  tw::dos::EndpointReply rp;
  if (TagOf(rq.target) != ProcessHandleTag() || !WinIsWindow(0, rq.target) ||
      !ParamsCameWithMemory(*in)) {
    in->reply(rp);
    return;
  }
  rp.ok = true;
  rp.tid = 1;
  switch (rq.op) {
    case kQuery: break;
    case kSend: {
      // The request (and the memory that came with it) lives until the
      // procedure has returned on the window's thread.
      auto done = [in, rp](MRESULT r) mutable {
        rp.value = reinterpret_cast<uintptr_t>(r);
        in->reply(rp);
      };
      if (SendAsync(rq.target, rq.msg, rq.param[0], rq.param[1], done)) return;
      rp.ok = false;
      break;
    }
    case kPost: {
      // Answer first: the posted message may end this process (WM_CLOSE)
      // before a later answer could leave.
      in->reply(rp);
      std::vector<PVOID> blocks;
      for (int i = 0; i < 2; ++i)
        if (PVOID b = in->takeBlock(i)) blocks.push_back(b);
      PostCarrying(rq.target, rq.msg, rq.param[0], rq.param[1], std::move(blocks));
      return;
    }
    default: rp.ok = false;
  }
  in->reply(rp);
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
