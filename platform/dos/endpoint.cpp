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
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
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
bool SendPacket(int sock, const void* data, size_t size, const std::vector<int>& fds) {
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
  do n = sendmsg(sock, &mh, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(size);
}

// Receives one packet of exactly size bytes; descriptors that came with it
// are handed back (and closed by the caller's Fd objects).
bool RecvPacket(int sock, void* data, size_t size, std::vector<Fd>* fds) {
  iovec iov{data, size};
  msghdr mh{};
  mh.msg_iov = &iov;
  mh.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
  mh.msg_control = control;
  mh.msg_controllen = sizeof control;
  ssize_t n;
  do n = recvmsg(sock, &mh, MSG_CMSG_CLOEXEC);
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

void Serve(Fd conn, const tw::dos::EndpointServer& serve) {
  if (!PeerIsUs(conn.get(), nullptr)) return;  // another user: not a word back
  Request rq{};
  std::vector<Fd> fds;
  if (!RecvPacket(conn.get(), &rq, sizeof rq, &fds) || rq.magic != kMagic) return;
  size_t wanted = (rq.hasMem[0] ? 1 : 0) + (rq.hasMem[1] ? 1 : 0);
  if (fds.size() != wanted) return;

  tw::dos::EndpointRequest in;
  in.op = rq.op;
  in.target = rq.target;
  in.msg = rq.msg;
  PVOID blocks[2] = {nullptr, nullptr};
  size_t next = 0;
  for (int i = 0; i < 2; ++i) {
    in.param[i] = reinterpret_cast<PVOID>(static_cast<uintptr_t>(rq.mp[i]));
    if (!rq.hasMem[i]) continue;
    // The offset comes from the peer: it must point into the block.
    blocks[i] = tw::dos::AdoptGivenMemory(fds[next++].release(), rq.flag[i], rq.offset[i]);
    in.param[i] = blocks[i] ? static_cast<char*>(blocks[i]) + rq.offset[i] : nullptr;
  }
  tw::dos::IncomingRequest incoming(conn.get(), in, blocks[0], blocks[1]);
  serve(incoming);
}

void Listen(Fd server, tw::dos::EndpointServer serve) {
  for (;;) {
    int c = accept4(server.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    // One thread per request: one whose work runs a modal loop must not
    // hold up the others.
    std::thread([c, serve] { Serve(Fd(c), serve); }).detach();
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

void IncomingRequest::reply(EndpointReply rp) {
  if (replied_) return;
  replied_ = true;
  Reply out{};
  out.magic = kMagic;
  out.ok = rp.ok ? 1 : 0;
  out.value = rp.value;
  out.pid = static_cast<uint32_t>(CurrentProcessId());
  out.tid = static_cast<uint32_t>(rp.tid);
  SendPacket(conn_, &out, sizeof out, {});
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
        listen(s.get(), 16) != 0)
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
