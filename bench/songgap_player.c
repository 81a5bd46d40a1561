/* A trivial player for the song-gap benchmark: notes CLOCK_MONOTONIC as it
 * starts and just before it exits, appends "START EXIT\n" (nanoseconds) to
 * the file named by TW_GAP_LOG and exits at once. Its arguments are
 * ignored. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int main(void) {
  long long start = now_ns();
  const char* log = getenv("TW_GAP_LOG");
  if (!log) return 2;
  int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  char line[64];
  long long end = now_ns();
  int n = snprintf(line, sizeof line, "%lld %lld\n", start, end);
  int ok = write(fd, line, (size_t)n) == n;
  close(fd);
  return ok ? 0 : 1;
}
