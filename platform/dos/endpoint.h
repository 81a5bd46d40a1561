// Endpoints for requests between processes of one user. Each process may
// open one endpoint under a tag (a small number it holds, see process.h);
// another process asks the live endpoints of a tag in turn. Only processes
// of the same user reach each other: both sides check the peer's
// credentials, and anything else is dropped unanswered.
//
// A parameter that points into giveable shared memory given to the
// receiving process travels with its block; the receiver sees it at an
// address of its own. No other pointer is worth reading on the other side.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/bsedos.h"

namespace tw::dos {

struct EndpointRequest {
  ULONG op = 0;      // what the caller asks for (the endpoint's owner decides)
  ULONG target = 0;  // whom in the receiving process it is for
  ULONG msg = 0;
  PVOID param[2] = {nullptr, nullptr};
};

struct EndpointReply {
  bool ok = false;  // false: not this process's business
  uintptr_t value = 0;
  PID pid = 0;  // the answering process (filled in by the endpoint)
  TID tid = 0;
};

// One request that came in. The endpoint's thread hands it to the server,
// which must not block: work that takes time (a window procedure that may
// run a modal loop) goes elsewhere with the request, and answers from there.
// The request owns its connection and the blocks that came with it; both
// go when the last reference to it does.
class IncomingRequest {
 public:
  IncomingRequest(int conn, const EndpointRequest& rq, PVOID block0, PVOID block1);
  ~IncomingRequest();
  IncomingRequest(const IncomingRequest&) = delete;
  IncomingRequest& operator=(const IncomingRequest&) = delete;

  const EndpointRequest& request() const { return rq_; }
  // The block that came with param[i] (null when none came): freed with the
  // request unless taken.
  PVOID block(int i) const { return blocks_[i]; }
  // Takes the block of param[i] out of the request: the caller frees it
  // with DosFreeMem.
  PVOID takeBlock(int i);
  // Answers the caller, once, from any thread; the caller waits until then.
  // A request that ends without an answer counts as refused.
  void reply(EndpointReply rp);

 private:
  std::mutex m_;
  int conn_;
  bool replied_ = false;
  EndpointRequest rq_;
  PVOID blocks_[2];
};

using EndpointServer = std::function<void(std::shared_ptr<IncomingRequest>)>;

// Opens this process's endpoint under tag; serve answers each request.
// Once per process: later calls do nothing and answer whether the first
// one succeeded. The endpoint is removed when the process exits normally.
bool OpenEndpoint(ULONG tag, EndpointServer serve);

// Asks the endpoints of tag of other processes in turn until one answers
// ok; false when none did.
bool AskEndpoints(ULONG tag, const EndpointRequest& rq, EndpointReply* rp);

}  // namespace tw::dos
