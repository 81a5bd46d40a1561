// The per-user runtime directory, chosen once per process and checked on
// each use.
#include "platform/dos/rundir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace tw::dos {
namespace {

// A directory of this user that only this user can enter, and no link.
bool IsPrivateDir(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

// Made when absent; true when it is (now) a private directory.
bool Ensure(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Whoever made it, it must be ours and closed to everybody else: /tmp is
  // shared, and another user could have placed a directory or a link there.
  return IsPrivateDir(path);
}

std::string TempBase() {
  const char* tmp = std::getenv("TMPDIR");
  struct stat st {};
  if (tmp && tmp[0] == '/' && stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) {
    std::string base = tmp;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
  }
  return "/tmp";
}

// The first by name of the private directories "<base>/<prefix>XXXXXX", or
// an empty string. Every copy of the user picks the same one.
std::string FirstFallback(const std::string& base, const std::string& prefix) {
  std::string best;
  if (DIR* d = opendir(base.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
      if ((best.empty() || name < best) && IsPrivateDir(base + "/" + name)) best = name;
    }
    closedir(d);
  }
  return best.empty() ? best : base + "/" + best;
}

// A directory someone else holds in the usual place is refused; a private
// one of this user beside it, "tunewell-<uid>-XXXXXX", serves instead. A copy
// started later finds it the same way.
bool Fallback(std::string* dir) {
  const std::string base = TempBase();
  const std::string prefix = "tunewell-" + std::to_string(geteuid()) + "-";
  std::string found = FirstFallback(base, prefix);
  if (found.empty()) {
    std::string templ = base + "/" + prefix + "XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return false;
    // Another copy may have made one at the same moment: both take the
    // first, and the other is left empty.
    found = FirstFallback(base, prefix);
    if (found != buf.data()) rmdir(buf.data());
    if (found.empty()) return false;
  }
  *dir = found;
  return true;
}

std::string Primary() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (xdg && xdg[0] == '/' && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode))
    return std::string(xdg) + "/tunewell";
  return TempBase() + "/tunewell-" + std::to_string(geteuid());
}

}  // namespace

APIRET RuntimeDir(std::string* dir) {
  static std::mutex m;
  static std::string chosen, chosenFor;  // the fallback, and the primary it stands for
  std::lock_guard g(m);
  std::string primary = Primary();
  if (!chosen.empty() && chosenFor == primary && IsPrivateDir(chosen)) {
    *dir = chosen;
    return NO_ERROR;
  }
  chosen.clear();
  if (Ensure(primary)) {
    *dir = primary;
    return NO_ERROR;
  }
  if (!Fallback(&chosen)) return ERROR_ACCESS_DENIED;
  chosenFor = primary;
  *dir = chosen;
  return NO_ERROR;
}

}  // namespace tw::dos
