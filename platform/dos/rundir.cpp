// The per-user runtime directory, created and checked on each use.
#include "platform/dos/rundir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tw::dos {

APIRET RuntimeDir(std::string* dir) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  std::string path;
  if (xdg && xdg[0] == '/' && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode))
    path = std::string(xdg) + "/tunewell";
  else
    path = "/tmp/tunewell-" + std::to_string(geteuid());
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return ERROR_ACCESS_DENIED;
  // Whoever made it, it must be ours and closed to everybody else: /tmp is
  // shared, and another user could have placed a directory or a link there.
  if (lstat(path.c_str(), &st) != 0) return ERROR_ACCESS_DENIED;
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
    return ERROR_ACCESS_DENIED;
  *dir = path;
  return NO_ERROR;
}

}  // namespace tw::dos
