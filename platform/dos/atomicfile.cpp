// Whole-file replacement: temporary file beside the target, fsync, rename.
#include "platform/dos/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tw::dos {

namespace {

std::atomic<long> g_cbFault{-1};
std::atomic<unsigned> g_tmpCounter{0};

constexpr int kMaxLinks = 40;  // as the host's own limit on a chain of links

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<prefix><pid>-<n>": the pid of the writer that made the temporary file.
bool WriterPid(std::string_view name, std::string_view prefix, pid_t* pid) {
  if (name.substr(0, prefix.size()) != prefix) return false;
  name.remove_prefix(prefix.size());
  size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == name.size())
    return false;
  long v = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == dash) continue;
    if (name[i] < '0' || name[i] > '9') return false;
    if (i < dash) v = v * 10 + (name[i] - '0');
  }
  *pid = static_cast<pid_t>(v);
  return v > 0;
}

bool IsRunning(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes the temporary files of this target whose writers have ended (a
// writer killed in the middle of a replacement). Only the user's own regular
// files are touched; a writer of another user counts as running.
void RemoveStaleTemps(const std::string& dir, const std::string& prefix) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const pid_t self = ::getpid();
  while (dirent* e = ::readdir(d)) {
    pid_t pid = 0;
    if (!WriterPid(e->d_name, prefix, &pid) || pid == self || IsRunning(pid)) continue;
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace

void SetReplaceFaultForTest(long cb) {
  g_cbFault.store(cb);
}

std::string ResolveWriteTarget(const std::string& path) {
  std::string cur = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (::lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return cur;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(cur.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return cur;  // changed under us
    link.resize(static_cast<size_t>(n));
    cur = link[0] == '/' ? link : DirOf(cur) + "/" + link;
  }
  return cur;  // a loop: the rename below fails on it as any write would
}

bool Replacement::Begin(const std::string& path) {
  Abandon();
  target_ = ResolveWriteTarget(path);
  dir_ = DirOf(target_);
  const std::string prefix = "." + BaseOf(target_) + ".tmp";

  struct stat st;
  bool fExists = ::stat(target_.c_str(), &st) == 0;
  if (fExists && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if (fExists && ::access(target_.c_str(), W_OK) != 0) return false;  // read-only stays so

  RemoveStaleTemps(dir_, prefix);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    tmp_ = dir_ + "/" + prefix + std::to_string(::getpid()) + "-" +
           std::to_string(g_tmpCounter.fetch_add(1));
    // 0666 under the umask, as for any new file of the user.
    fd_ = ::open(tmp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0 && errno != EEXIST) return false;
  }
  if (fd_ < 0) return false;
  errno_ = 0;
  if (fExists) {
    if (::fchmod(fd_, st.st_mode & 07777) != 0) {
      int e = errno;
      Abandon();
      errno = e;
      return false;
    }
    // Only root can give the file to its old owner; for anyone else the file
    // is theirs already.
    if (::geteuid() == 0) (void)!::fchown(fd_, st.st_uid, st.st_gid);
  }
  return true;
}

bool Replacement::Write(std::string_view data) {
  if (fd_ < 0 || errno_) {
    errno = errno_ ? errno_ : EBADF;
    return false;
  }
  long cbFault = g_cbFault.load();
  size_t cbAllowed = data.size();
  if (cbFault >= 0) {
    off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    size_t room = pos >= cbFault ? 0 : static_cast<size_t>(cbFault - pos);
    if (room < cbAllowed) cbAllowed = room;
  }
  size_t done = 0;
  while (done < cbAllowed) {
    ssize_t n = ::write(fd_, data.data() + done, cbAllowed - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      errno_ = errno;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (cbAllowed < data.size()) {
    errno_ = errno = ENOSPC;
    return false;
  }
  return true;
}

bool Replacement::Commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  bool ok = errno_ == 0;
  int e = errno_;
  if (ok && ::fsync(fd_) != 0) ok = false, e = errno;
  if (::close(fd_) != 0 && ok) ok = false, e = errno;
  fd_ = -1;
  if (ok && ::rename(tmp_.c_str(), target_.c_str()) != 0) ok = false, e = errno;
  if (!ok) {
    ::unlink(tmp_.c_str());
    tmp_.clear();
    errno = e;
    return false;
  }
  tmp_.clear();
  // Make the rename itself durable.
  int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void Replacement::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tmp_.empty()) ::unlink(tmp_.c_str());
  tmp_.clear();
}

}  // namespace tw::dos
