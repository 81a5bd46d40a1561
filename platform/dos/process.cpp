// The process id and the per-process tag lock files in the runtime directory.
#include "platform/dos/process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/dos/rundir.h"

namespace tw::dos {

PID CurrentProcessId() {
  return static_cast<PID>(getpid());
}

ULONG HoldProcessTag(ULONG first) {
  std::string dir;
  if (RuntimeDir(&dir) != NO_ERROR) return 0;
  first = (first - 1) % 255 + 1;
  for (ULONG i = 0; i < 255; ++i) {
    ULONG tag = (first - 1 + i) % 255 + 1;
    std::string path = dir + "/tag-" + std::to_string(tag) + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return 0;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return tag;  // fd stays open: the lock is held
    close(fd);
  }
  return 0;
}

}  // namespace tw::dos
