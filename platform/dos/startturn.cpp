// Start turns: each copy marks its turn with a file in the runtime
// directory, "turn-<pid>-<start>", locked (flock) while the turn lasts. A
// later copy finds the copies started before it in /proc (same program file,
// same user, same runtime directory, started a little earlier) and waits
// until each has ended, or its file is there and unlocked. A copy that has
// not made its file yet is still starting, so it is waited for too; the
// file appears already locked (made under another name, then renamed), so
// that nobody takes a new file for an ended turn.
#include "platform/dos/startturn.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/rundir.h"

namespace tw::dos {
namespace {

constexpr auto kLongestWait = std::chrono::seconds(5);
constexpr auto kPoll = std::chrono::milliseconds(5);
constexpr unsigned long long kEarlierSeconds = 10;  // copies started longer ago are not waited for

struct Copy {
  pid_t pid = 0;
  unsigned long long start = 0;  // clock ticks since boot; pid and start name one process
};

// Plain data only: TakeStartTurn runs before main, possibly before the
// dynamic initialisation of this file's objects.
std::atomic<int> g_turnFd{-1};
char g_turnPath[4096];  // set once, before main; removed at exit
pid_t g_turnOwner = 0;

// A process's start time and state letter from /proc; false when it is gone.
bool ReadStat(pid_t pid, unsigned long long* start, char* state) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[1024];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return false;
  buf[n] = '\0';
  // The name in parentheses may hold blanks; the fields after it start with
  // the state (field 3); the start time is field 22.
  const char* p = std::strrchr(buf, ')');
  if (!p) return false;
  int field = 2;
  for (const char* q = p + 1; *q; ++q) {
    if (*q != ' ') continue;
    ++field;
    if (field == 3) *state = q[1];
    if (field == 22) {
      *start = std::strtoull(q + 1, nullptr, 10);
      return true;
    }
  }
  return false;
}

// Within one clock tick the pid tells which process came first; pids go
// round at pid_max (32768 on many systems), so the distance is taken round
// that circle: a pid a little below another came before it.
bool PidBefore(pid_t a, pid_t b) {
  static const long kPidMax = [] {
    long v = 0;
    if (FILE* f = std::fopen("/proc/sys/kernel/pid_max", "r")) {
      if (std::fscanf(f, "%ld", &v) != 1) v = 0;
      std::fclose(f);
    }
    return v > 0 ? v : 4194304L;
  }();
  long d = (static_cast<long>(b) - static_cast<long>(a) + kPidMax) % kPidMax;
  return d > 0 && d < kPidMax / 2;
}

std::string TurnPath(const std::string& dir, const Copy& c) {
  return dir + "/turn-" + std::to_string(c.pid) + "-" + std::to_string(c.start);
}

// The value of one variable in a process's environment; "\1" when absent,
// so that absent and empty differ.
std::string EnvOf(const std::string& environ, const char* name) {
  std::string head = std::string(name) + "=";
  for (size_t at = 0; at < environ.size();) {
    size_t end = environ.find('\0', at);
    if (end == std::string::npos) end = environ.size();
    if (environ.compare(at, head.size(), head) == 0)
      return environ.substr(at + head.size(), end - at - head.size());
    at = end + 1;
  }
  return "\1";
}

std::string OwnEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "\1";
}

bool SameRuntimeDir(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/environ", static_cast<int>(pid));
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string env;
  char buf[4096];
  for (ssize_t n; env.size() < (1u << 20) && (n = read(fd, buf, sizeof buf)) > 0;)
    env.append(buf, static_cast<size_t>(n));
  close(fd);
  return EnvOf(env, "XDG_RUNTIME_DIR") == OwnEnv("XDG_RUNTIME_DIR") &&
         EnvOf(env, "TMPDIR") == OwnEnv("TMPDIR");
}

// The wall-clock second before which no process that started within the
// window before this one (self.start, clock ticks since boot) can have
// begun, with some slack for the clocks' rounding; 0 when the clocks cannot
// be read. A wall clock set forward by more than the slack within the
// window can only make an earlier copy look older than the window, as if it
// had started before it.
time_t WindowStartWallClock(const Copy& self, long ticksPerSecond) {
  timespec boot{}, wall{};
  if (clock_gettime(CLOCK_BOOTTIME, &boot) != 0 || clock_gettime(CLOCK_REALTIME, &wall) != 0)
    return 0;
  const long long age =
      static_cast<long long>(boot.tv_sec) -
      static_cast<long long>(self.start / static_cast<unsigned long long>(ticksPerSecond));
  constexpr long long kSlack = 2;
  return static_cast<time_t>(wall.tv_sec - std::max(age, 0LL) -
                             static_cast<long long>(kEarlierSeconds) - kSlack);
}

// Copies of this program of this user for this runtime directory, started
// shortly before this one (by start time, then pid), oldest first.
std::vector<Copy> EarlierCopies(const Copy& self, const struct stat& exe) {
  std::vector<Copy> found;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  const unsigned long long window =
      kEarlierSeconds * static_cast<unsigned long long>(ticksPerSecond);
  const uid_t uid = geteuid();
  DIR* d = opendir("/proc");
  if (!d) return found;
  const int proc = dirfd(d);
  // The kernel stamps a process's /proc directory when it first shows it,
  // never before the process began: a directory stamped before the window
  // began belongs to a process started before it, whatever it runs. Checked
  // on this process's own directory first, so that a kernel stamping
  // otherwise only loses the shortcut.
  time_t windowStart = WindowStartWallClock(self, ticksPerSecond);
  {
    char own[32];
    std::snprintf(own, sizeof own, "%d", static_cast<int>(self.pid));
    struct stat st {};
    if (windowStart <= 0 || fstatat(proc, own, &st, 0) != 0 || st.st_ctim.tv_sec < windowStart)
      windowStart = 0;
  }
  // Every process is looked at, so each look is kept small: its directory
  // first (owner and stamp, the cheapest look: most processes on a desktop
  // are the system's, or run long since), then its program file; the rest
  // only for copies.
  while (dirent* e = readdir(d)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end || pid == self.pid) continue;
    struct stat st {};
    if (fstatat(proc, e->d_name, &st, 0) != 0 || st.st_uid != uid) continue;
    if (st.st_ctim.tv_sec < windowStart) continue;
    char program[32];
    std::snprintf(program, sizeof program, "%ld/exe", pid);
    if (fstatat(proc, program, &st, 0) != 0 || st.st_dev != exe.st_dev || st.st_ino != exe.st_ino)
      continue;
    Copy c{static_cast<pid_t>(pid), 0};
    char state = 0;
    if (!ReadStat(c.pid, &c.start, &state) || state == 'Z') continue;
    bool earlier = c.start < self.start || (c.start == self.start && PidBefore(c.pid, self.pid));
    if (!earlier || self.start - c.start > window || !SameRuntimeDir(c.pid)) continue;
    found.push_back(c);
  }
  closedir(d);
  return found;
}

// Files of turns whose process is gone (it was killed before it could
// remove its own).
void RemoveStaleTurns(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    Copy c;
    char state = 0;
    unsigned long long now = 0;
    int pid = 0;
    if (std::sscanf(e->d_name, "turn-%d-%llu", &pid, &c.start) != 2) continue;
    c.pid = pid;
    if (!ReadStat(c.pid, &now, &state) || now != c.start) unlink((dir + "/" + e->d_name).c_str());
  }
  closedir(d);
}

// True while the process runs the program file exe.
bool RunsProgram(pid_t pid, const struct stat& exe) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/exe", static_cast<int>(pid));
  struct stat st {};
  return stat(path, &st) == 0 && st.st_dev == exe.st_dev && st.st_ino == exe.st_ino;
}

// True once the copy has ended or given up its turn, or runs another program
// now: a child the program forked to start a player looks like a copy until
// its exec, and never takes a turn.
bool TurnOver(const std::string& dir, const Copy& c, const struct stat& exe) {
  unsigned long long start = 0;
  char state = 0;
  if (!RunsProgram(c.pid, exe)) return true;
  if (!ReadStat(c.pid, &start, &state) || start != c.start || state == 'Z') return true;
  int fd = open(TurnPath(dir, c).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;  // still starting
  bool free = flock(fd, LOCK_SH | LOCK_NB) == 0;
  close(fd);
  return free;
}

void RemoveOwnTurn() {
  if (getpid() == g_turnOwner) unlink(g_turnPath);
}

}  // namespace

void TakeStartTurn() {
  if (g_turnOwner) return;
  std::string dir;
  Copy self{getpid(), 0};
  char state = 0;
  if (RuntimeDir(&dir) != NO_ERROR || !ReadStat(self.pid, &self.start, &state)) return;

  // The own turn first, so that a copy started after this one waits for it.
  std::string path = TurnPath(dir, self);
  if (path.size() >= sizeof g_turnPath) return;
  std::string making = dir + "/.making-" + std::to_string(self.pid);
  int fd = open(making.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX) != 0 || rename(making.c_str(), path.c_str()) != 0) {
    close(fd);
    unlink(making.c_str());
    return;
  }
  std::memcpy(g_turnPath, path.c_str(), path.size() + 1);
  g_turnOwner = self.pid;
  g_turnFd = fd;
  std::atexit(RemoveOwnTurn);
  RemoveStaleTurns(dir);

  struct stat exe {};
  if (stat("/proc/self/exe", &exe) != 0) return;
  auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  for (const Copy& c : EarlierCopies(self, exe)) {
    while (!TurnOver(dir, c, exe)) {
      if (std::chrono::steady_clock::now() >= deadline) return;  // go on without them
      std::this_thread::sleep_for(kPoll);
    }
  }
}

void EndStartTurn() {
  if (g_turnFd.load(std::memory_order_relaxed) < 0) return;
  int fd = g_turnFd.exchange(-1);
  if (fd < 0) return;
  flock(fd, LOCK_UN);
  close(fd);
}

}  // namespace tw::dos
