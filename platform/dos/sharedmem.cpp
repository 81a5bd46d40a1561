// Named and giveable shared memory on POSIX shared memory of this user.
//
// A named block is a shm object with mode 0600 whose name carries the uid and
// the runtime directory, so that copies of the program of one user (and one
// runtime directory) meet and nobody else's do. Every process that holds the
// block keeps a shared flock on it; a block nobody holds any more (its last
// holder crashed or was killed) counts as absent and is removed when found.
// Opening, creating and the stale check run under one exclusive lock file in
// the runtime directory, so no process ever sees a block that was created
// but is not held yet.
//
// A giveable block is a sealed memfd: the window channel passes its
// descriptor to the process it was given to.
#include "platform/dos/sharedmem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "platform/dos/mem.h"
#include "platform/dos/rundir.h"

namespace {

constexpr ULONG kAllocFlags =
    PAG_READ | PAG_WRITE | PAG_EXECUTE | PAG_COMMIT | OBJ_GIVEABLE | OBJ_GETTABLE;
constexpr size_t kMaxGiven = size_t{1} << 30;  // a received block larger than this is refused

struct Block {
  int fd = -1;
  size_t size = 0;
  std::string hostName;  // named blocks: the shm name; empty for giveable ones
  bool giveable = false;
  std::map<PID, ULONG> gifts;  // process → access given
};

struct Blocks {
  std::mutex lock;
  std::map<uintptr_t, Block> byBase;
};
Blocks& blocks() {
  static Blocks* b = new Blocks;  // never destroyed: other threads may free at exit
  return *b;
}

int Protection(ULONG flag) {
  if (flag & PAG_WRITE) return PROT_READ | PROT_WRITE;
  if (flag & PAG_READ) return PROT_READ;
  return -1;
}

// The exclusive section over all named blocks of this user.
class NameLock {
 public:
  explicit NameLock(const std::string& dir) {
    fd_ = open((dir + "/sharemem.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~NameLock() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock
  }
  NameLock(const NameLock&) = delete;
  NameLock& operator=(const NameLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// "\SHAREMEM\TW_HWND" → "/tunewell-<uid>-<dir hash>-TW_HWND". Names compare
// without regard to ASCII case, as on the platform. False for a name outside
// \SHAREMEM\ or an empty one.
bool HostName(PCSZ pszName, const std::string& dir, std::string* out) {
  static constexpr char kPrefix[] = "\\SHAREMEM\\";
  std::string name(pszName);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (name.size() <= sizeof kPrefix - 1 || name.compare(0, sizeof kPrefix - 1, kPrefix) != 0)
    return false;
  char head[64];
  std::snprintf(head, sizeof head, "/tunewell-%u-%016llx-", static_cast<unsigned>(geteuid()),
                static_cast<unsigned long long>(Fnv1a(dir)));
  std::string host = head;
  for (unsigned char c : name.substr(sizeof kPrefix - 1)) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.') {
      host += static_cast<char>(c);
    } else if (c == '\\') {
      host += '+';
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      host += hex;
    }
  }
  if (host.size() > 250) return false;
  *out = host;
  return true;
}

// A block of somebody else, or one others can open, is not ours to use.
bool OwnedByUs(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Holds the block now found under the name lock: true when another holder
// keeps it alive (we then hold it shared too). A block nobody holds is
// removed.
bool HoldIfAlive(int fd, const std::string& hostName) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    shm_unlink(hostName.c_str());
    return false;
  }
  return flock(fd, LOCK_SH | LOCK_NB) == 0;
}

APIRET MapAndRecord(int fd, size_t size, ULONG flag, std::string hostName, bool giveable,
                    PPVOID ppb);

APIRET ReleaseShared(PVOID base) {
  Block b;
  {
    std::lock_guard g(blocks().lock);
    auto it = blocks().byBase.find(reinterpret_cast<uintptr_t>(base));
    if (it == blocks().byBase.end()) return ERROR_INVALID_ADDRESS;
    b = std::move(it->second);
    blocks().byBase.erase(it);
  }
  munmap(base, b.size);
  if (!b.hostName.empty()) {
    std::string dir;
    if (tw::dos::RuntimeDir(&dir) == NO_ERROR) {
      NameLock section(dir);
      // The last holder removes the name, as the platform does. The hold
      // ends inside the section too, so that nobody takes it for a holder
      // that is still alive.
      if (section.held() && flock(b.fd, LOCK_EX | LOCK_NB) == 0) shm_unlink(b.hostName.c_str());
      close(b.fd);
      return NO_ERROR;
    }
  }
  close(b.fd);
  return NO_ERROR;
}

void RecordBlock(void* p, int fd, size_t size, std::string hostName, bool giveable) {
  {
    std::lock_guard g(blocks().lock);
    Block& b = blocks().byBase[reinterpret_cast<uintptr_t>(p)];
    b.fd = fd;
    b.size = size;
    b.hostName = std::move(hostName);
    b.giveable = giveable;
  }
  tw::dos::RegisterMemory(p, ReleaseShared);
}

APIRET MapAndRecord(int fd, size_t size, ULONG flag, std::string hostName, bool giveable,
                    PPVOID ppb) {
  void* p = mmap(nullptr, size, Protection(flag), MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  RecordBlock(p, fd, size, std::move(hostName), giveable);
  *ppb = p;
  return NO_ERROR;
}

// Memory given by another process is followed by a page of zeros of our
// own, so that a text in it that lacks its zero byte still ends inside the
// mapping instead of running past it.
APIRET MapGivenWithGuard(int fd, size_t size, ULONG flag, PPVOID ppb) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t total = (size + page - 1) / page * page + page;
  void* p = mmap(nullptr, total, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  if (mmap(p, size, Protection(flag), MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) {
    munmap(p, total);
    close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  RecordBlock(p, fd, total, {}, false);
  *ppb = p;
  return NO_ERROR;
}

APIRET AllocNamed(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag) {
  std::string dir, host;
  if (APIRET rc = tw::dos::RuntimeDir(&dir)) return rc;
  if (!HostName(pszName, dir, &host)) return ERROR_INVALID_NAME;
  NameLock section(dir);
  if (!section.held()) return ERROR_ACCESS_DENIED;
  int fd = shm_open(host.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0 && errno == EEXIST) {
    int old = shm_open(host.c_str(), O_RDONLY, 0);
    if (old >= 0) {
      bool ours = OwnedByUs(old);
      bool alive = !ours || flock(old, LOCK_EX | LOCK_NB) != 0;
      close(old);
      if (!ours) return ERROR_ACCESS_DENIED;
      if (alive) return ERROR_ALREADY_EXISTS;
      shm_unlink(host.c_str());  // left by a copy that ended without freeing it
    }
    fd = shm_open(host.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  }
  if (fd < 0) return errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED;
  // shm_open applies the umask; make sure of 0600 whatever it was.
  if (fchmod(fd, 0600) != 0 || ftruncate(fd, cb) != 0 || flock(fd, LOCK_SH) != 0) {
    close(fd);
    shm_unlink(host.c_str());
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  APIRET rc = MapAndRecord(fd, cb, flag, host, false, ppb);
  if (rc != NO_ERROR) shm_unlink(host.c_str());
  return rc;
}

APIRET AllocGiveable(PPVOID ppb, ULONG cb, ULONG flag) {
  int fd = memfd_create("tunewell-shared", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return ERROR_NOT_ENOUGH_MEMORY;
  // A fixed size: the receiver can never lose pages under its feet.
  if (ftruncate(fd, cb) != 0 ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  return MapAndRecord(fd, cb, flag, {}, (flag & OBJ_GIVEABLE) != 0, ppb);
}

}  // namespace

APIRET DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag) {
  if (!ppb || cb == 0 || (flag & ~kAllocFlags) != 0 || Protection(flag) < 0)
    return ERROR_INVALID_PARAMETER;
  *ppb = nullptr;
  if (pszName) {
    if (flag & (OBJ_GIVEABLE | OBJ_GETTABLE)) return ERROR_INVALID_PARAMETER;
    return AllocNamed(ppb, pszName, cb, flag);
  }
  return AllocGiveable(ppb, cb, flag);
}

APIRET DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag) {
  if (!ppb || !pszName || Protection(flag) < 0) return ERROR_INVALID_PARAMETER;
  *ppb = nullptr;
  std::string dir, host;
  if (APIRET rc = tw::dos::RuntimeDir(&dir)) return rc;
  if (!HostName(pszName, dir, &host)) return ERROR_INVALID_NAME;
  NameLock section(dir);
  if (!section.held()) return ERROR_ACCESS_DENIED;
  int fd = shm_open(host.c_str(), (flag & PAG_WRITE) ? O_RDWR : O_RDONLY, 0);
  if (fd < 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
  if (!OwnedByUs(fd)) {
    close(fd);
    return ERROR_ACCESS_DENIED;
  }
  struct stat st {};
  if (!HoldIfAlive(fd, host) || fstat(fd, &st) != 0 || st.st_size <= 0) {
    close(fd);
    return ERROR_FILE_NOT_FOUND;
  }
  return MapAndRecord(fd, static_cast<size_t>(st.st_size), flag, host, false, ppb);
}

APIRET DosGiveSharedMem(PVOID pb, PID pid, ULONG flag) {
  if (pid == 0 || Protection(flag) < 0) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(blocks().lock);
  auto it = blocks().byBase.find(reinterpret_cast<uintptr_t>(pb));
  if (it == blocks().byBase.end() || !it->second.giveable) return ERROR_INVALID_ADDRESS;
  it->second.gifts[pid] = flag & (PAG_READ | PAG_WRITE);
  return NO_ERROR;
}

namespace tw::dos {

bool FindGiftFor(const void* p, PID pid, int* fd, size_t* offset, ULONG* flag) {
  auto addr = reinterpret_cast<uintptr_t>(p);
  std::lock_guard g(blocks().lock);
  auto it = blocks().byBase.upper_bound(addr);
  if (it == blocks().byBase.begin()) return false;
  --it;
  const Block& b = it->second;
  if (addr - it->first >= b.size) return false;
  auto gift = b.gifts.find(pid);
  if (gift == b.gifts.end()) return false;
  int copy = fcntl(b.fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return false;
  *fd = copy;
  *offset = addr - it->first;
  *flag = gift->second;
  return true;
}

PVOID AdoptGivenMemory(int fd, ULONG flag, uint64_t offset) {
  struct stat st {};
  int seals = fcntl(fd, F_GET_SEALS);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<uint64_t>(st.st_size) > kMaxGiven || seals < 0 || !(seals & F_SEAL_SHRINK) ||
      offset >= static_cast<uint64_t>(st.st_size) || Protection(flag) < 0) {
    close(fd);
    return nullptr;
  }
  PVOID p = nullptr;
  if (MapGivenWithGuard(fd, static_cast<size_t>(st.st_size), flag, &p) != NO_ERROR) return nullptr;
  return p;
}

}  // namespace tw::dos

bool tw::dos::SharedMemHostName(PCSZ pszName, std::string* host) {
  std::string dir;
  return RuntimeDir(&dir) == NO_ERROR && HostName(pszName, dir, host);
}
