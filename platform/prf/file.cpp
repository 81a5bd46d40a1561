// Reading a profile file and replacing it atomically.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/prf/store.h"

namespace tw::prf {

namespace {

std::atomic<long> g_cbFault{-1};
std::atomic<unsigned> g_tmpCounter{0};

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  bool Close() {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view data) {
  long cbFault = g_cbFault.load();
  size_t cbAllowed = data.size();
  if (cbFault >= 0 && static_cast<size_t>(cbFault) < cbAllowed)
    cbAllowed = static_cast<size_t>(cbFault);
  size_t done = 0;
  while (done < cbAllowed) {
    ssize_t n = ::write(fd, data.data() + done, cbAllowed - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (cbAllowed < data.size()) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

// The file a write really replaces: the target of a symbolic link, so that a
// profile kept elsewhere through a link stays there.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;  // a dangling link is replaced by the file
  std::string r(real);
  free(real);
  return r;
}

}  // namespace

void SetWriteFaultForTest(long cb) {
  g_cbFault.store(cb);
}

bool ReadProfileFile(const std::string& path, std::string* text) {
  text->clear();
  // O_NONBLOCK: a FIFO given as profile must not hang the open.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return false;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  char buf[65536];
  while (text->size() < kMaxFileSize) {
    size_t want = std::min(sizeof buf, kMaxFileSize - text->size());
    ssize_t n = ::read(fd.get(), buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    text->append(buf, static_cast<size_t>(n));
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view content) {
  std::string target = ResolveTarget(path);
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  struct stat st;
  bool fExists = ::stat(target.c_str(), &st) == 0;
  if (fExists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
    if (!S_ISREG(st.st_mode)) errno = EINVAL;
    return false;  // a read-only profile stays as it is
  }

  std::string tmp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    tmp = dir + "/." + base + ".tmp" + std::to_string(::getpid()) + "-" +
          std::to_string(g_tmpCounter.fetch_add(1));
    // 0666 under the umask, as for any new file of the user.
    raw = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (raw < 0 && errno != EEXIST) return false;
  }
  if (raw < 0) return false;
  Fd fd(raw);
  bool ok = true;
  if (fExists) {
    ok = ::fchmod(fd.get(), st.st_mode & 07777) == 0;
    // Only root can give the file to its old owner; for anyone else the file
    // is theirs already.
    if (ok && ::geteuid() == 0) (void)!::fchown(fd.get(), st.st_uid, st.st_gid);
  }
  ok = ok && WriteAll(fd.get(), content) && ::fsync(fd.get()) == 0;
  ok = fd.Close() && ok;
  if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    return false;
  }
  // Make the rename itself durable.
  Fd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dfd.get() >= 0) (void)::fsync(dfd.get());
  return true;
}

}  // namespace tw::prf
