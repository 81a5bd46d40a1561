// The window channel: one Unix seqpacket socket per process in the per-user
// runtime directory (mode 0700), named "ch-<handle tag>-<pid>.sock". A window
// handle carries its process's tag, so a sender asks the live endpoints of
// that tag; the one that owns the window delivers the message on the
// window's own thread through the core's WinSendMsg and answers when the
// procedure has returned. Both sides check with SO_PEERCRED that the other
// end runs as the same user; anything else is dropped unanswered.
//
// Giveable shared memory that mp1 or mp2 points into, and that was given to
// the receiving process, travels as a descriptor (SCM_RIGHTS); the receiver
// maps it and passes its own address. Memory that came with a sent message
// is released when the procedure has returned (receivers copy what they
// keep); memory that came with a posted one stays the receiver's to free.
#include "platform/dos/remote.h"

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

#include "platform/core/wincore.h"
#include "platform/dos/mem.h"
#include "platform/dos/rundir.h"
#include "platform/dos/sharedmem.h"

namespace {

constexpr uint32_t kMagic = 0x54574331;  // "TWC1"
enum Op : uint32_t { kQuery = 1, kSend = 2, kPost = 3 };

struct Request {
  uint32_t magic;
  uint32_t op;
  uint32_t hwnd;
  uint32_t msg;
  uint64_t mp[2];
  uint32_t hasMem[2];  // 1: mp[i] points into the block of the next descriptor
  uint64_t offset[2];
  uint32_t flag[2];
};

struct Reply {
  uint32_t magic;
  uint32_t ok;  // 0: not this process's window
  uint64_t result;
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

ULONG TagOf(HWND hwnd) {
  return hwnd >> 24;
}

// ---- Receiving side ----------------------------------------------------------

void Serve(Fd conn) {
  if (!PeerIsUs(conn.get(), nullptr)) return;  // another user: not a word back
  Request rq{};
  std::vector<Fd> fds;
  if (!RecvPacket(conn.get(), &rq, sizeof rq, &fds) || rq.magic != kMagic) return;
  size_t wanted = (rq.hasMem[0] ? 1 : 0) + (rq.hasMem[1] ? 1 : 0);
  if (fds.size() != wanted) return;

  Reply rp{};
  rp.magic = kMagic;
  tw::core::WindowInfo info;
  if (TagOf(rq.hwnd) == tw::core::ProcessHandleTag() && tw::core::QueryWindowInfo(rq.hwnd, &info)) {
    rp.ok = 1;
    rp.pid = static_cast<uint32_t>(getpid());
    rp.tid = 1;
    if (rq.op == kSend || rq.op == kPost) {
      MPARAM mp[2];
      PVOID blocks[2] = {nullptr, nullptr};
      size_t next = 0;
      for (int i = 0; i < 2; ++i) {
        mp[i] = reinterpret_cast<MPARAM>(static_cast<uintptr_t>(rq.mp[i]));
        if (!rq.hasMem[i]) continue;
        // The offset comes from the peer: it must point into the block.
        blocks[i] = tw::dos::AdoptGivenMemory(fds[next++].release(), rq.flag[i], rq.offset[i]);
        mp[i] = blocks[i] ? static_cast<char*>(blocks[i]) + rq.offset[i] : nullptr;
      }
      if (rq.op == kSend) {
        MRESULT r = WinSendMsg(rq.hwnd, rq.msg, mp[0], mp[1]);
        rp.result = reinterpret_cast<uintptr_t>(r);
        for (PVOID b : blocks)
          if (b && tw::dos::IsRegisteredMemory(b)) DosFreeMem(b);
      } else {
        // Answer first: the posted message may end this process (WM_CLOSE)
        // before a later answer could leave.
        SendPacket(conn.get(), &rp, sizeof rp, {});
        WinPostMsg(rq.hwnd, rq.msg, mp[0], mp[1]);
        return;
      }
    } else if (rq.op != kQuery) {
      rp.ok = 0;
    }
  }
  SendPacket(conn.get(), &rp, sizeof rp, {});
}

void Listen(Fd server) {
  for (;;) {
    int c = accept4(server.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    // One thread per request: a send whose procedure runs a modal loop must
    // not hold up the others.
    std::thread([c] { Serve(Fd(c)); }).detach();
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
    if (pid != getpid()) out.push_back({dir + "/" + name, pid});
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

class Channel : public tw::core::RemoteWindows {
 public:
  bool send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* result) override {
    Reply rp{};
    if (!Ask(kSend, hwnd, msg, mp1, mp2, &rp)) return false;
    *result = reinterpret_cast<MRESULT>(static_cast<uintptr_t>(rp.result));
    return true;
  }
  bool post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override {
    Reply rp{};
    return Ask(kPost, hwnd, msg, mp1, mp2, &rp);
  }
  bool queryProcess(HWND hwnd, PID* pid, TID* tid) override {
    Reply rp{};
    if (!Ask(kQuery, hwnd, 0, nullptr, nullptr, &rp)) return false;
    *pid = rp.pid;
    *tid = rp.tid;
    return true;
  }

 private:
  // Asks each live endpoint of the handle's tag until one owns the window.
  static bool Ask(Op op, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, Reply* rp) {
    ULONG tag = TagOf(hwnd);
    if (tag == 0 || tag == tw::core::ProcessHandleTag()) return false;
    for (const Endpoint& ep : EndpointsOfTag(tag)) {
      Fd s = Connect(ep);
      if (s.get() < 0) continue;
      Request rq{};
      rq.magic = kMagic;
      rq.op = op;
      rq.hwnd = hwnd;
      rq.msg = msg;
      MPARAM mp[2] = {mp1, mp2};
      std::vector<Fd> owned;
      std::vector<int> fds;
      for (int i = 0; i < 2; ++i) {
        rq.mp[i] = reinterpret_cast<uintptr_t>(mp[i]);
        int fd = -1;
        size_t offset = 0;
        ULONG flag = 0;
        // Only memory given to this very process travels.
        if (op != kQuery && mp[i] &&
            tw::dos::FindGiftFor(mp[i], static_cast<PID>(ep.pid), &fd, &offset, &flag)) {
          owned.emplace_back(fd);
          fds.push_back(fd);
          rq.hasMem[i] = 1;
          rq.offset[i] = offset;
          rq.flag[i] = flag;
        }
      }
      if (!SendPacket(s.get(), &rq, sizeof rq, fds)) continue;
      owned.clear();
      if (RecvPacket(s.get(), rp, sizeof *rp, nullptr) && rp->magic == kMagic && rp->ok)
        return true;
    }
    return false;
  }
};

}  // namespace

namespace tw::dos {

void StartWindowChannel() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never destroyed: requests may still be served while the process ends.
    static Channel* channel = new Channel;
    tw::core::SetRemoteWindows(channel);
    std::string dir;
    if (RuntimeDir(&dir) != NO_ERROR) return;
    std::string path = dir + "/ch-" + std::to_string(tw::core::ProcessHandleTag()) + "-" +
                       std::to_string(getpid()) + ".sock";
    sockaddr_un addr{};
    if (!MakeAddress(path, &addr)) return;
    Fd s(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (s.get() < 0) return;
    unlink(path.c_str());  // left by an ended process that had our pid
    if (bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(s.get(), 16) != 0)
      return;
    static const std::string* endpoint = new std::string(path);
    std::atexit([] { unlink(endpoint->c_str()); });
    std::thread(Listen, std::move(s)).detach();
  });
}

}  // namespace tw::dos
