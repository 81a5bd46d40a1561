// Endpoints: one Unix seqpacket socket per process in the per-user runtime
// directory (mode 0700), named "ch-<tag>-<pid>.sock". Both sides check with
// SO_PEERCRED that the other end runs as the same user, and the caller that
// the listener has the pid of its name.
//
// Giveable shared memory that a parameter points into, and that was given
// to the receiving process, travels as a descriptor (SCM_RIGHTS); the
// receiver maps it and sees the parameter at its own address.
#include "platform/dos/endpoint.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/process.h"
#include "platform/dos/rundir.h"
#include "platform/dos/sharedmem.h"

namespace {

constexpr uint32_t kMagic = 0x54574331;  // "TWC1"
struct Request {
  uint32_t magic;
  uint32_t op;
  uint32_t target;
  uint32_t msg;
  uint64_t mp[2];
  uint32_t hasMem[2];  // 1: mp[i] points into the block of the next descriptor
  uint64_t offset[2];
  uint32_t flag[2];
};

struct Reply {
  uint32_t magic;
  uint32_t ok;  // 0: not this process's business
  uint64_t value;
  uint32_t pid;
  uint32_t tid;
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

bool PeerIsUs(int sock, pid_t* pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(sock, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (pid) *pid = cred.pid;
  return cred.uid == geteuid();
}

bool MakeAddress(const std::string& path, sockaddr_un* addr) {
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Sends one packet with up to two descriptors.
bool SendPacket(int sock, const void* data, size_t size, const std::vector<int>& fds,
                int flags = 0) {
  iovec iov{const_cast<void*>(data), size};
  msghdr mh{};
  mh.msg_iov = &iov;
  mh.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
  if (!fds.empty()) {
    mh.msg_control = control;
    mh.msg_controllen = CMSG_SPACE(fds.size() * sizeof(int));
    cmsghdr* c = CMSG_FIRSTHDR(&mh);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
    std::memcpy(CMSG_DATA(c), fds.data(), fds.size() * sizeof(int));
  }
  ssize_t n;
  do n = sendmsg(sock, &mh, MSG_NOSIGNAL | flags);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(size);
}

// Receives one packet of exactly size bytes; descriptors that came with it
// are handed back (and closed by the caller's Fd objects).
bool RecvPacket(int sock, void* data, size_t size, std::vector<Fd>* fds, int flags = 0) {
  iovec iov{data, size};
  msghdr mh{};
  mh.msg_iov = &iov;
  mh.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
  mh.msg_control = control;
  mh.msg_controllen = sizeof control;
  ssize_t n;
  do n = recvmsg(sock, &mh, MSG_CMSG_CLOEXEC | flags);
  while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  for (cmsghdr* c = CMSG_FIRSTHDR(&mh); c; c = CMSG_NXTHDR(&mh, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      if (fds)
        fds->emplace_back(fd);
      else
        close(fd);
    }
  }
  return n == static_cast<ssize_t>(size) && !(mh.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
}

// ---- Receiving side ----------------------------------------------------------
//
// One thread serves the endpoint: it polls the listener and the connections
// whose request has not come yet, and hands each request on as it arrives.
// A connection that sends nothing for kIdleLimit is closed; a full table
// of descriptors or of connections stops accepting for a while, never for
// good.

using Clock = std::chrono::steady_clock;
constexpr auto kIdleLimit = std::chrono::seconds(5);
constexpr size_t kMaxWaiting = 64;  // connections whose request has not come
constexpr int kMaxInFlight = 64;    // requests handed on and not yet ended
constexpr auto kFirstBackOff = std::chrono::milliseconds(10);
constexpr auto kLastBackOff = std::chrono::seconds(1);

std::atomic<int> g_inFlight{0};

// Reads the request of a connection that has one waiting; null when it is
// not a well-formed request of this user (the connection is then dropped).
std::shared_ptr<tw::dos::IncomingRequest> ReadRequest(Fd conn) {
  Request rq{};
  std::vector<Fd> fds;
  if (!RecvPacket(conn.get(), &rq, sizeof rq, &fds, MSG_DONTWAIT) || rq.magic != kMagic)
    return nullptr;
  size_t wanted = (rq.hasMem[0] ? 1 : 0) + (rq.hasMem[1] ? 1 : 0);
  if (fds.size() != wanted) return nullptr;

  tw::dos::EndpointRequest in;
  in.op = rq.op;
  in.target = rq.target;
  in.msg = rq.msg;
  PVOID blocks[2] = {nullptr, nullptr};
  size_t next = 0;
  bool whole = true;
  for (int i = 0; i < 2; ++i) {
    in.param[i] = reinterpret_cast<PVOID>(static_cast<uintptr_t>(rq.mp[i]));
    if (!rq.hasMem[i]) continue;
    // The offset comes from the peer: it must point into the block.
    blocks[i] = tw::dos::AdoptGivenMemory(fds[next++].release(), rq.flag[i], rq.offset[i]);
    in.param[i] = blocks[i] ? static_cast<char*>(blocks[i]) + rq.offset[i] : nullptr;
    whole = whole && blocks[i];
  }
  auto out = std::make_shared<tw::dos::IncomingRequest>(conn.release(), in, blocks[0], blocks[1]);
  // A block that could not be taken in drops the request (and, with it,
  // the other block).
  return whole ? out : nullptr;
}

struct Waiting {
  Fd fd;
  Clock::time_point deadline;
};

void Listen(Fd server, tw::dos::EndpointServer serve) {
  std::vector<Waiting> waiting;
  Clock::time_point acceptAgain{};
  auto backOff = kFirstBackOff;
  std::vector<pollfd> pfds;
  for (;;) {
    Clock::time_point now = Clock::now();
    bool accepting = now >= acceptAgain && waiting.size() < kMaxWaiting &&
                     g_inFlight.load(std::memory_order_relaxed) < kMaxInFlight;
    pfds.clear();
    for (const Waiting& w : waiting) pfds.push_back({w.fd.get(), POLLIN, 0});
    if (accepting) pfds.push_back({server.get(), POLLIN, 0});

    Clock::time_point wake = Clock::time_point::max();
    for (const Waiting& w : waiting) wake = std::min(wake, w.deadline);
    if (!accepting) {
      // Full: look again soon, when a request may have ended.
      wake = std::min(wake, std::max(acceptAgain, now + kFirstBackOff));
    }
    int ms = -1;
    if (wake != Clock::time_point::max())
      ms = static_cast<int>(std::clamp<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1, 0, 60000));
    int n = poll(pfds.data(), pfds.size(), ms);
    if (n < 0 && errno != EINTR) {
      std::this_thread::sleep_for(kFirstBackOff);  // ENOMEM: try again
      continue;
    }
    now = Clock::now();

    // Requests that came, and connections that ended or waited too long.
    std::vector<Waiting> still;
    for (size_t i = 0; i < waiting.size(); ++i) {
      short ev = n > 0 ? pfds[i].revents : 0;
      if (ev & POLLIN) {
        if (auto rq = ReadRequest(std::move(waiting[i].fd))) serve(std::move(rq));
      } else if (!(ev & (POLLHUP | POLLERR | POLLNVAL)) && now < waiting[i].deadline) {
        still.push_back(std::move(waiting[i]));
      }
    }
    waiting.swap(still);

    if (!accepting || n <= 0 || !(pfds.back().revents & POLLIN)) continue;
    while (waiting.size() < kMaxWaiting) {
      int c = accept4(server.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (c < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
          // Out of descriptors or memory: wait a little, more each time,
          // while idle connections time out and requests end.
          acceptAgain = now + backOff;
          backOff =
              std::min(backOff * 2, std::chrono::duration_cast<decltype(backOff)>(kLastBackOff));
        }
        break;
      }
      backOff = kFirstBackOff;
      Fd conn(c);
      if (!PeerIsUs(conn.get(), nullptr)) continue;  // another user: not a word back
      waiting.push_back({std::move(conn), now + kIdleLimit});
    }
  }
}

// ---- Sending side -------------------------------------------------------------

struct Endpoint {
  std::string path;
  pid_t pid;
};

std::vector<Endpoint> EndpointsOfTag(ULONG tag) {
  std::vector<Endpoint> out;
  std::string dir;
  if (tw::dos::RuntimeDir(&dir) != NO_ERROR) return out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  const std::string prefix = "ch-" + std::to_string(tag) + "-";
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() <= prefix.size() + 5 ||
        name.compare(name.size() - 5, 5, ".sock") != 0)
      continue;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 5);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (static_cast<PID>(pid) != tw::dos::CurrentProcessId())
      out.push_back({dir + "/" + name, pid});
  }
  closedir(d);
  return out;
}

// Connects to an endpoint whose listener runs as this user with the pid of
// its name. A socket left by a killed process only refuses; it is not
// removed here, since a refusal may also come from a process between its
// bind and its listen.
Fd Connect(const Endpoint& ep) {
  sockaddr_un addr{};
  if (!MakeAddress(ep.path, &addr)) return Fd();
  Fd s(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (s.get() < 0) return Fd();
  if (connect(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return Fd();
  pid_t peer = 0;
  if (!PeerIsUs(s.get(), &peer) || peer != ep.pid) return Fd();
  return s;
}

}  // namespace

namespace tw::dos {

IncomingRequest::IncomingRequest(int conn, const EndpointRequest& rq, PVOID block0, PVOID block1)
    : conn_(conn), rq_(rq), blocks_{block0, block1} {
  g_inFlight.fetch_add(1, std::memory_order_relaxed);
}

IncomingRequest::~IncomingRequest() {
  for (PVOID b : blocks_) DosFreeMem(b);
  close(conn_);
  g_inFlight.fetch_sub(1, std::memory_order_relaxed);
}

PVOID IncomingRequest::takeBlock(int i) {
  std::lock_guard g(m_);
  PVOID b = blocks_[i];
  blocks_[i] = nullptr;
  return b;
}

void IncomingRequest::reply(EndpointReply rp) {
  std::lock_guard g(m_);
  if (replied_) return;
  replied_ = true;
  Reply out{};
  out.magic = kMagic;
  out.ok = rp.ok ? 1 : 0;
  out.value = rp.value;
  out.pid = static_cast<uint32_t>(CurrentProcessId());
  out.tid = static_cast<uint32_t>(rp.tid);
  // Never waits: a caller that does not read its answer holds up nobody.
  SendPacket(conn_, &out, sizeof out, {}, MSG_DONTWAIT);
}

bool AskEndpoints(ULONG tag, const EndpointRequest& in, EndpointReply* out) {
  for (const Endpoint& ep : EndpointsOfTag(tag)) {
    Fd s = Connect(ep);
    if (s.get() < 0) continue;
    Request rq{};
    rq.magic = kMagic;
    rq.op = in.op;
    rq.target = in.target;
    rq.msg = in.msg;
    std::vector<Fd> owned;
    std::vector<int> fds;
    for (int i = 0; i < 2; ++i) {
      rq.mp[i] = reinterpret_cast<uintptr_t>(in.param[i]);
      int fd = -1;
      size_t offset = 0;
      ULONG flag = 0;
      // Only memory given to this very process travels.
      if (in.param[i] && FindGiftFor(in.param[i], static_cast<PID>(ep.pid), &fd, &offset, &flag)) {
        owned.emplace_back(fd);
        fds.push_back(fd);
        rq.hasMem[i] = 1;
        rq.offset[i] = offset;
        rq.flag[i] = flag;
      }
    }
    if (!SendPacket(s.get(), &rq, sizeof rq, fds)) continue;
    owned.clear();
    Reply rp{};
    if (RecvPacket(s.get(), &rp, sizeof rp, nullptr) && rp.magic == kMagic && rp.ok) {
      out->ok = true;
      out->value = static_cast<uintptr_t>(rp.value);
      out->pid = rp.pid;
      out->tid = rp.tid;
      return true;
    }
  }
  return false;
}

bool OpenEndpoint(ULONG tag, EndpointServer serve) {
  static std::once_flag once;
  static bool opened = false;
  std::call_once(once, [&] {
    std::string dir;
    if (RuntimeDir(&dir) != NO_ERROR) return;
    std::string path =
        dir + "/ch-" + std::to_string(tag) + "-" + std::to_string(CurrentProcessId()) + ".sock";
    sockaddr_un addr{};
    if (!MakeAddress(path, &addr)) return;
    Fd s(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (s.get() < 0) return;
    unlink(path.c_str());  // left by an ended process that had our pid
    if (bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(s.get(), 64) != 0 || fcntl(s.get(), F_SETFL, O_NONBLOCK) != 0)
      return;
    // Never destroyed: requests may still be served while the process ends.
    static const std::string* endpoint = new std::string(path);
    std::atexit([] { unlink(endpoint->c_str()); });
    std::thread(Listen, std::move(s), std::move(serve)).detach();
    opened = true;
  });
  return opened;
}

}  // namespace tw::dos
