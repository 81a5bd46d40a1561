// A private X server for benchmarks that measure whole processes on a real
// display: started with -displayfd, so that parallel runs never collide, and
// ended with the object. -noreset: the server stays as it is when its last
// client leaves, so a run that follows another finds it ready.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace twbench {

struct Xvfb {
  pid_t pid = -1;
  int display = -1;  // -1: it did not start
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 10000) == 1 && read(fds[0], buf, sizeof buf - 1) > 0) display = atoi(buf);
    close(fds[0]);
  }
  ~Xvfb() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
};

// Starts self as "--child ROLE FD" on the display; the child writes one line
// to FD. Returns the child's pid and the read end in *pfd.
inline pid_t StartChild(const char* self, const char* role, int display, int* pfd) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    std::string disp = ":" + std::to_string(display);
    setenv("DISPLAY", disp.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    execl(self, self, "--child", role, fd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  *pfd = fds[0];
  return pid;
}

// The child's line as a number (-1 when none came within ms), and a second
// number on it in *second when asked; then the child is ended.
inline double CollectChild(pid_t pid, int fd, int ms, double* second = nullptr) {
  char buf[64] = {};
  double v = -1;
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, ms) == 1 && read(fd, buf, sizeof buf - 1) > 0) {
    char* end = nullptr;
    v = strtod(buf, &end);
    if (second) *second = strtod(end, nullptr);
  }
  close(fd);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return v;
}

}  // namespace twbench
