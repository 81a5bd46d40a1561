// Sessions: DosStartSession and DosStopSession on host processes. One reaper
// thread watches every related session: it waits for their processes
// (through pidfds), carries out stop requests (SIGTERM to the group, SIGKILL
// after the grace) and writes each session's termination element. A thread
// that waits on a termination queue waits on the processes that report to
// it as well and reaps the one that ends itself, one hand-over fewer on the
// way to the next song; whichever of the two takes the session out of the
// table first reaps it. Signals go only to sessions still in the table, so
// they can never reach a reused process id. Independent sessions are handed
// to the host's init at once.
#include "platform/dos/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/dos/mem.h"
#include "platform/dos/paths.h"
#include "platform/dos/queues.h"
#include "platform/trace.h"

extern char** environ;

namespace tw::dos {
namespace {

using Clock = std::chrono::steady_clock;

struct Session {
  ULONG id = 0;
  pid_t pid = 0;
  int pidfd = -1;  // -1 where the host has no pidfds: the reaper polls
  bool related = false;
  std::shared_ptr<Queue> termQ;
  std::atomic<bool> stopAsked{false};
  bool term = false;  // the polite signal went out (under the table's lock)
  // Threads waiting on this session's process themselves (under the table's
  // lock). While there are any, its pidfd is out of the reaper's set, so the
  // end wakes only the thread that is about to take it.
  int readers = 0;
  // The reaper's own:
  bool killed = false;
  Clock::time_point deadline;
  // Open as long as anyone may still wait on it.
  ~Session() {
    if (pidfd >= 0) close(pidfd);
  }
};

// The live related sessions and the reaper that watches them. Never
// destroyed: the reaper runs until the process ends.
struct SessionTable {
  std::mutex m;
  std::unordered_map<ULONG, std::shared_ptr<Session>> live;
  ULONG next = 1;
  int epfd = -1;    // the reaper waits here: pidfds and wakefd
  int wakefd = -1;  // eventfd: a session came or a stop was asked for
  bool reaperRunning = false;
};

SessionTable& Sessions() {
  static SessionTable* t = new SessionTable;
  return *t;
}

std::atomic<long long> g_graceMs{1000};

void Wake(SessionTable& t) {
  const uint64_t one = 1;
  if (write(t.wakefd, &one, sizeof one) < 0) { /* a wake-up is pending */
  }
}

bool ProcessEnded(const Session& s) {
  siginfo_t info;
  memset(&info, 0, sizeof info);
  return waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid != 0;
}

// Takes an ended session out of the table, for the one thread that reaps
// it: the reaper or a thread waiting on its termination queue. False when
// the other one took it first. Signals go only to sessions in the table, so
// none reaches the process once it may be reaped.
bool Claim(SessionTable& t, const std::shared_ptr<Session>& s) {
  std::lock_guard lock(t.m);
  auto it = t.live.find(s->id);
  if (it == t.live.end() || it->second != s) return false;
  t.live.erase(it);
  if (s->pidfd >= 0) epoll_ctl(t.epfd, EPOLL_CTL_DEL, s->pidfd, nullptr);
  return true;
}

// Sends sig to the session's group and to the player itself, in case it
// left its group, while the session is still in the table (not reaped, so
// its pid is still ours). The polite signal is followed by SIGCONT: a player
// that was stopped (SIGSTOP, a job-control stop) would otherwise hold it
// unhandled until the grace ran out and SIGKILL took it.
void Signal(SessionTable& t, Session& s, int sig) {
  std::lock_guard lock(t.m);
  if (!t.live.count(s.id)) return;
  kill(-s.pid, sig);
  kill(s.pid, sig);
  if (sig != SIGTERM) return;
  s.term = true;
  kill(-s.pid, SIGCONT);
  kill(s.pid, SIGCONT);
}

// Reaps a claimed session and writes its termination element.
void Finish(const std::shared_ptr<Session>& s) {
  // A stopped session takes its whole group along. The leader is not reaped
  // yet, so the group id cannot have been reused.
  if (s->term) kill(-s->pid, SIGKILL);
  int status = 0;
  while (waitpid(s->pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!s->termQ) return;
  USHORT code = WIFEXITED(status)     ? static_cast<USHORT>(WEXITSTATUS(status))
                : WIFSIGNALED(status) ? static_cast<USHORT>(128 + WTERMSIG(status))
                                      : 0;
  auto* el = static_cast<USHORT*>(tw::dos::AllocQueueElement(2 * sizeof(USHORT)));
  if (el) {
    el[0] = static_cast<USHORT>(s->id);
    el[1] = code;
    WriteQueue(s->termQ, REQUESTDATA{static_cast<PID>(getpid()), 0}, 2 * sizeof(USHORT), el, 0,
               true);
  }
}

// The wait DosReadQueue uses for a termination queue: the reading thread
// waits on the processes of the sessions that report to it and reaps the
// one that ends itself, so the end does not pass through the reaper first.
// wakeFd tells of other writes and of the queue's closing. False when no
// session of this queue can be waited on so.
bool WaitForFeeders(const std::shared_ptr<Queue>& q, int wakeFd) {
  SessionTable& t = Sessions();
  std::vector<std::shared_ptr<Session>> feeders;
  {
    std::lock_guard lock(t.m);
    for (auto& [id, s] : t.live) {
      if (s->termQ != q || s->pidfd < 0) continue;
      feeders.push_back(s);
      if (s->readers++ == 0) epoll_ctl(t.epfd, EPOLL_CTL_DEL, s->pidfd, nullptr);
    }
  }
  if (feeders.empty()) return false;
  // Hands the sessions this thread did not take back to the reaper.
  struct Release {
    SessionTable& t;
    std::vector<std::shared_ptr<Session>>& feeders;
    ~Release() {
      std::lock_guard lock(t.m);
      for (auto& s : feeders) {
        if (--s->readers > 0) continue;
        auto it = t.live.find(s->id);
        if (it == t.live.end() || it->second != s) continue;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = s->pidfd;
        epoll_ctl(t.epfd, EPOLL_CTL_ADD, s->pidfd, &ev);
      }
    }
  } release{t, feeders};
  std::vector<pollfd> fds;
  fds.push_back({wakeFd, POLLIN, 0});
  for (auto& s : feeders) fds.push_back({s->pidfd, POLLIN, 0});
  if (poll(fds.data(), static_cast<nfds_t>(fds.size()), -1) < 0) return errno == EINTR;
  uint64_t v;
  if ((fds[0].revents & POLLIN) && read(wakeFd, &v, sizeof v) < 0) { /* drained already */
  }
  // Only an ended process is taken: one that still runs stays the reaper's,
  // so that a stop still reaches it.
  for (size_t i = 0; i < feeders.size(); i++)
    if (fds[i + 1].revents && ProcessEnded(*feeders[i]) && Claim(t, feeders[i])) Finish(feeders[i]);
  return true;
}

// The reaper: wakes when a process ends, a session comes, a stop is asked
// for or a grace runs out, and looks at every session.
void Reap() {
  SessionTable& t = Sessions();
  std::vector<std::shared_ptr<Session>> sessions;
  int timeout = -1;
  for (;;) {
    epoll_event events[16];
    if (epoll_wait(t.epfd, events, 16, timeout) < 0 && errno != EINTR)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint64_t v;
    if (read(t.wakefd, &v, sizeof v) < 0) { /* nothing was asked */
    }
    sessions.clear();
    {
      std::lock_guard lock(t.m);
      for (auto& [id, s] : t.live) sessions.push_back(s);
    }
    timeout = -1;
    for (auto& s : sessions) {
      // An end is taken before a stop that came with it: only a session
      // that still runs gets the signals.
      if (ProcessEnded(*s)) {
        if (Claim(t, s)) Finish(s);
        continue;
      }
      if (s->stopAsked && s->deadline == Clock::time_point()) {
        s->deadline = Clock::now() + std::chrono::milliseconds(g_graceMs.load());
        Signal(t, *s, SIGTERM);
      }
      if (s->pidfd < 0) timeout = 20;
      if (s->deadline != Clock::time_point() && !s->killed) {
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(s->deadline - Clock::now()).count();
        if (left <= 0) {
          Signal(t, *s, SIGKILL);
          s->killed = true;
        } else if (timeout < 0 || left < timeout) {
          timeout = static_cast<int>(left);
        }
      }
    }
  }
}

// At the program's end: a session that was told to stop and still runs
// (inside its grace, or deaf to the polite signal) is ended at once, with its
// group. Nobody would be left to force it, and the user asked for it to end.
// Sessions nobody told to stop keep running.
void EndStoppedSessions() {
  SessionTable& t = Sessions();
  std::lock_guard lock(t.m);
  for (auto& [id, s] : t.live) {
    if (!s->stopAsked) continue;
    kill(-s->pid, SIGKILL);
    kill(s->pid, SIGKILL);
  }
}

// Starts the reaper with the first session; false when it cannot run.
bool StartReaper(SessionTable& t) {
  if (t.reaperRunning) return true;
  static const bool fAtExit = std::atexit(EndStoppedSessions) == 0;
  (void)fAtExit;
  if (t.epfd < 0) t.epfd = epoll_create1(EPOLL_CLOEXEC);
  if (t.wakefd < 0) t.wakefd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (t.epfd < 0 || t.wakefd < 0) return false;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = t.wakefd;
  if (epoll_ctl(t.epfd, EPOLL_CTL_ADD, t.wakefd, &ev) != 0 && errno != EEXIST) return false;
  SetFeederWait(WaitForFeeders);
  try {
    std::thread(Reap).detach();
  } catch (const std::system_error&) {
    return false;
  }
  t.reaperRunning = true;
  return true;
}

bool IsDriveForm(const std::string& a) {
  return a.size() >= 3 && ((a[0] >= 'A' && a[0] <= 'Z') || (a[0] >= 'a' && a[0] <= 'z')) &&
         a[1] == ':' && (a[2] == '\\' || a[2] == '/');
}

// The interpreter named in a script's "#!" line when it does not exist.
std::string MissingInterpreter(const std::string& host) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buf[256];
  ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  if (n < 3 || buf[0] != '#' || buf[1] != '!') return {};
  std::string_view line(buf + 2, static_cast<size_t>(n - 2));
  size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = line.find_first_of(" \t\r\n", b);
  std::string interp(line.substr(b, e == std::string_view::npos ? line.size() - b : e - b));
  if (interp.empty() || access(interp.c_str(), F_OK) == 0) return {};
  return interp;
}

void CopyToBuffer(PSTARTDATA psd, const std::string& s) {
  if (!psd->ObjectBuffer || psd->ObjectBuffLen == 0) return;
  size_t n = std::min<size_t>(s.size(), psd->ObjectBuffLen - 1);
  memcpy(psd->ObjectBuffer, s.data(), n);
  psd->ObjectBuffer[n] = 0;
}

// RAII for the spawn attribute records.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, dfl;
    sigemptyset(&none);
    sigemptyset(&dfl);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2,
                    SIGTSTP, SIGTTIN, SIGTTOU})
      sigaddset(&dfl, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &dfl);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The program a bare name stands for: the first executable file of that
// name on the search path. Empty when there is none.
std::string SearchPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
      return file;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

// What the processes of an independent start report through their pipe.
struct StartReport {
  int kind;  // kReportPid: the program's process id; kReportErrno: exec failed
  int value;
};
constexpr int kReportPid = 1;
constexpr int kReportErrno = 2;

void Report(int fd, int kind, int value) {
  StartReport r{kind, value};
  while (write(fd, &r, sizeof r) < 0 && errno == EINTR) {
  }
}

// The program's side of an independent start, in the second child: only
// async-signal-safe calls, as after any fork of a threaded process.
[[noreturn]] void ExecIndependent(int reportFd, const char* program, char* const* argv,
                                  char* const* envp) {
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
  int in = open("/dev/null", O_RDONLY);
  int out = open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0) {
    Report(reportFd, kReportErrno, errno);
    _exit(127);
  }
  // The report pipe goes to descriptor 3 (closed by a successful exec);
  // everything above it is closed.
  if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
      (reportFd != 3 && dup2(reportFd, 3) < 0)) {
    Report(reportFd, kReportErrno, errno);
    _exit(127);
  }
  fcntl(3, F_SETFD, FD_CLOEXEC);
  syscall(SYS_close_range, 4u, ~0u, 0u);
  execve(program, argv, envp);
  Report(3, kReportErrno, errno);
  _exit(127);
}

// Starts an independent session: through a middle process that ends at once,
// so the program's process is not its parent, never reaps it and leaves no
// zombie; the host's init adopts it. Returns 0 or an errno value.
int SpawnIndependent(const char* program, char* const* argv, char* const* envp, pid_t* pid) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;
  pid_t middle = fork();
  if (middle < 0) {
    int err = errno;
    close(fds[0]);
    close(fds[1]);
    return err;
  }
  if (middle == 0) {
    close(fds[0]);
    pid_t child = fork();
    if (child == 0) ExecIndependent(fds[1], program, argv, envp);
    Report(fds[1], child < 0 ? kReportErrno : kReportPid, child < 0 ? errno : child);
    _exit(0);
  }
  close(fds[1]);
  int err = ECHILD;
  *pid = 0;
  StartReport r;
  ssize_t n;
  while ((n = read(fds[0], &r, sizeof r)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n != sizeof r) break;
    if (r.kind == kReportPid) {
      *pid = r.value;
      if (err == ECHILD) err = 0;
    } else {
      err = r.value;
    }
  }
  close(fds[0]);
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  return err;
}

}  // namespace

std::vector<std::string> SplitArguments(std::string_view in) {
  std::vector<std::string> args;
  std::string cur;
  bool inArg = false, quoted = false;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '\\' && i + 1 < in.size() && in[i + 1] == '"') {
      cur += '"';
      inArg = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inArg) args.push_back(std::move(cur));
      cur.clear();
      inArg = false;
    } else {
      cur += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(std::move(cur));
  return args;
}

void SetStopGrace(std::chrono::milliseconds grace) {
  g_graceMs = grace.count();
}

int SessionProcess(ULONG idSession) {
  SessionTable& t = Sessions();
  std::lock_guard lock(t.m);
  auto it = t.live.find(idSession);
  return it == t.live.end() ? 0 : it->second->pid;
}

}  // namespace tw::dos

using namespace tw::dos;

APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
  if (pidSession) *pidSession = 0;
  if (ppid) *ppid = 0;
  if (!psd) return ERROR_INVALID_PARAMETER;
  CopyToBuffer(psd, "");
  // Never a shell: without a program there is nothing to start.
  if (!psd->PgmName || !*psd->PgmName) return ERROR_INVALID_PARAMETER;

  auto s = std::make_shared<Session>();
  s->related = psd->Related == SSF_RELATED_CHILD;
  if (s->related && psd->TermQ && *psd->TermQ) {
    s->termQ = FindQueue(reinterpret_cast<const char*>(psd->TermQ));
    if (!s->termQ) return ERROR_QUE_NAME_NOT_EXIST;
  }

  std::string name = psd->PgmName, program;
  bool searchPath = name.find_first_of("\\/:") == std::string::npos;
  if (searchPath) {
    program = name;
  } else if (APIRET rc = DriveToHost(name, &program); rc != NO_ERROR) {
    return rc;
  }

  std::vector<std::string> args =
      SplitArguments(psd->PgmInputs ? reinterpret_cast<const char*>(psd->PgmInputs) : "");
  for (auto& a : args) {
    std::string host;
    if (IsDriveForm(a) && DriveToHost(a, &host) == NO_ERROR) a = host;
  }
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<char*> envp;
  char** env = environ;
  if (psd->Environment) {
    for (char* p = reinterpret_cast<char*>(psd->Environment); *p; p += strlen(p) + 1)
      envp.push_back(p);
    envp.push_back(nullptr);
    env = envp.data();
  }

  pid_t pid = 0;
  int err;
  if (!s->related) {
    // Independent: never watched, never stopped, never reported.
    std::string found = searchPath ? SearchPath(program) : program;
    err = found.empty() ? ENOENT : SpawnIndependent(found.c_str(), argv.data(), env, &pid);
  } else {
    SpawnSetup setup;
    err = searchPath
              ? posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), env)
              : posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), env);
  }
  if (err != 0) {
    struct stat st;
    if (err == ENOENT && !searchPath && stat(program.c_str(), &st) == 0) {
      // The file is there, so something it needs is not: a script's
      // interpreter is the one the host lets us name.
      std::string interp = MissingInterpreter(program);
      if (!interp.empty()) {
        CopyToBuffer(psd, HostToDrive(interp));
        return NO_ERROR;
      }
    }
    CopyToBuffer(psd, name);
    return ErrnoToApiret(err);
  }

  SessionTable& t = Sessions();
  if (!s->related) {
    std::lock_guard lock(t.m);
    if (pidSession) *pidSession = t.next++;
    if (t.next == 0) t.next = 1;
    if (ppid) *ppid = static_cast<PID>(pid);
    return NO_ERROR;
  }
  s->pid = pid;
  s->pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));  // close-on-exec by itself
  {
    std::lock_guard lock(t.m);
    if (!StartReaper(t)) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (s->pidfd >= 0) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = s->pidfd;
      epoll_ctl(t.epfd, EPOLL_CTL_ADD, s->pidfd, &ev);
    }
    s->id = t.next++;
    if (t.next == 0) t.next = 1;
    t.live[s->id] = s;
    // The pidfd in the set is enough; a host without pidfds polls from now on.
    if (s->pidfd < 0) Wake(t);
  }
  if (pidSession) *pidSession = s->id;
  if (ppid) *ppid = static_cast<PID>(pid);
  tw::TraceLine(tw::TRACE_SESSION, "session %u started: pid %d, %s", static_cast<unsigned>(s->id),
                static_cast<int>(pid), program.c_str());
  return NO_ERROR;
}

APIRET DosStopSession(ULONG scope, ULONG idSession) {
  SessionTable& t = Sessions();
  std::lock_guard lock(t.m);
  if (scope == STOP_SESSION_ALL) {
    tw::TraceLine(tw::TRACE_SESSION, "every session told to stop");
    for (auto& [id, s] : t.live)
      if (s->related) s->stopAsked = true;
    if (t.reaperRunning) Wake(t);
    return NO_ERROR;
  }
  if (scope != STOP_SESSION_SPECIFIED) return ERROR_INVALID_PARAMETER;
  tw::TraceLine(tw::TRACE_SESSION, "session %u told to stop", static_cast<unsigned>(idSession));
  auto it = t.live.find(idSession);
  if (it == t.live.end()) return ERROR_SMG_SESSION_NOT_FOUND;
  if (!it->second->related) return ERROR_SMG_SESSION_NOT_PARENT;
  it->second->stopAsked = true;
  Wake(t);
  return NO_ERROR;
}
