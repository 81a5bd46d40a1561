// Stop signals through a pipe: the handler only writes a byte (all it may
// do), and a thread of the layer reads it and calls the stop function.
#include "platform/dos/stopsignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_stopping{false};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int sig) {
  if (g_stopping.exchange(true)) {
    // Asked again while closing: end as the signal itself would.
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  int saved = errno;
  unsigned char c = static_cast<unsigned char>(sig);
  (void)!write(g_pipe[1], &c, 1);
  errno = saved;
}

}  // namespace

namespace tw::dos {

void OnStopSignal(std::function<void()> stop) {
  static std::once_flag once;
  std::call_once(once, [&] {
    if (pipe2(g_pipe, O_CLOEXEC) != 0) return;
    std::thread([fd = g_pipe[0], stop = std::move(stop)] {
      for (;;) {
        unsigned char c;
        ssize_t n = read(fd, &c, 1);
        if (n == 1) stop();
        if (n == 0 || (n < 0 && errno != EINTR)) return;
      }
    }).detach();
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals) {
      struct sigaction old {};
      // A signal the starter chose to ignore (nohup) stays ignored.
      if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
      sigaction(sig, &sa, nullptr);
    }
  });
}

}  // namespace tw::dos
