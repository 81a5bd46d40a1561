// Reading a profile file and replacing it atomically.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/atomicfile.h"
#include "platform/prf/store.h"

namespace tw::prf {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  // Closes at most once: fd_ becomes -1 whatever close() answered, so the destructor never closes
  // a number that has meanwhile gone to another file.
  bool Close() {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

}  // namespace

void SetWriteFaultForTest(long cb) {
  tw::dos::SetReplaceFaultForTest(cb);
}

// On false, errno carries the reason; PrfOpenProfile takes ENOENT as an empty new profile and
// refuses every other one.
bool ReadProfileFile(const std::string& path, std::string* text) {
  text->clear();
  // O_NONBLOCK: a FIFO given as profile must not hang the open.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return false;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return false;
  // Asked of the open descriptor, so the answer concerns the very file that is read below.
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

// The steps stop at the first failure, so Commit is reached only after the whole content was
// written.
bool WriteFileAtomically(const std::string& path, std::string_view content) {
  tw::dos::Replacement r;
  return r.Begin(path) && r.Write(content) && r.Commit();
}

}  // namespace tw::prf
