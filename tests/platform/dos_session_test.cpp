// Sessions on real child processes: small shell scripts stand in for the
// programs and log what they were given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/dos/queues.h"
#include "platform/dos/session.h"
#include "platform/os2.h"
#include "tests/support/tempdir.h"

using tw::dos::HostToDrive;

namespace {

const char* kTermQ = "\\QUEUES\\TW_SESSION_TEST.QUE";

bool WaitFor(const std::function<bool()>& pred, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::vector<std::string> SplitNul(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find('\0', i);
    out.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

std::pair<ULONG, ULONG> EndOf(ULONG id, ULONG code) {
  return {id, code};
}

bool Gone(pid_t pid) {  // ended, or a zombie nobody has reaped yet
  std::string st = twtest::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  return st.empty() || st.find(") Z") != std::string::npos;
}

class Sessions : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::dos::SetStopGrace(std::chrono::milliseconds(200));
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, kTermQ), NO_ERROR);
  }
  void TearDown() override {
    DosStopSession(STOP_SESSION_ALL, 0);
    if (id) WaitFor([&] { return tw::dos::SessionProcess(id) == 0; });
    DosCloseQueue(hq);
  }

  // A script in the temp dir; returns its drive-form name.
  std::string Script(const std::string& name, const std::string& body,
                     const std::string& first = "#!/bin/sh\n") {
    std::string path = tmp.File(name);
    twtest::WriteFile(path, first + body);
    chmod(path.c_str(), 0755);
    return HostToDrive(path);
  }

  APIRET Start(const std::string& program, const std::string& inputs,
               USHORT related = SSF_RELATED_CHILD, const char* termQ = kTermQ) {
    STARTDATA sd = {};
    sd.Length = sizeof sd;
    sd.Related = related;
    sd.FgBg = SSF_FGBG_BACK;
    sd.PgmTitle = const_cast<PSZ>("test");
    sd.PgmName = const_cast<PSZ>(program.c_str());
    sd.PgmInputs = reinterpret_cast<PBYTE>(const_cast<char*>(inputs.c_str()));
    sd.TermQ = reinterpret_cast<PBYTE>(const_cast<char*>(termQ));
    sd.InheritOpt = SSF_INHERTOPT_PARENT;
    strcpy(loadError, "stale");
    sd.ObjectBuffer = loadError;
    sd.ObjectBuffLen = sizeof loadError;
    return DosStartSession(&sd, &id, &pid);
  }

  // The termination element, read by a thread that waits for it; {0, 0}
  // when the read fails.
  std::pair<ULONG, ULONG> WaitedEnd() {
    REQUESTDATA rq;
    ULONG cb;
    PVOID pv = nullptr;
    BYTE prio;
    if (DosReadQueue(hq, &rq, &cb, &pv, 0, DCWW_WAIT, &prio, 0) != NO_ERROR) return {0, 0};
    std::pair<ULONG, ULONG> got{static_cast<USHORT*>(pv)[0], static_cast<USHORT*>(pv)[1]};
    EXPECT_EQ(DosFreeMem(pv), NO_ERROR);
    return got;
  }

  // The termination element: {session id, exit code}; {0, 0} after 5 s.
  std::pair<ULONG, ULONG> End() {
    REQUESTDATA rq;
    ULONG cb;
    PVOID pv = nullptr;
    BYTE prio;
    std::pair<ULONG, ULONG> got{0, 0};
    if (WaitFor([&] {
          return DosReadQueue(hq, &rq, &cb, &pv, 0, DCWW_NOWAIT, &prio, 0) == NO_ERROR;
        })) {
      EXPECT_EQ(cb, 4u);
      got = {static_cast<USHORT*>(pv)[0], static_cast<USHORT*>(pv)[1]};
      EXPECT_EQ(DosFreeMem(pv), NO_ERROR);
    }
    return got;
  }

  twtest::TempDir tmp;
  HQUEUE hq = 0;
  ULONG id = 0;
  PID pid = 0;
  char loadError[100];
};

TEST(SplitArguments, PlatformCommandLineRules) {
  struct Case {
    const char* in;
    std::vector<std::string> want;
  } cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"-q \"C:\\a b.mp3", {"-q", "C:\\a b.mp3"}},  // a quote never closed runs to the end
      {"\"C:\\a b.mp3\" -x", {"C:\\a b.mp3", "-x"}},
      {"pre\"mid dle\"post", {"premid dlepost"}},
      {"\"\" x", {"", "x"}},
      {"\"it\\\"s\"", {"it\"s"}},
      {"\"C:\\dir\\\\\"q\\\".mp3\"", {"C:\\dir\\\"q\".mp3"}},
      {"\"line\nbreak\" ;$(x)`y`", {"line\nbreak", ";$(x)`y`"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tw::dos::SplitArguments(c.in), c.want) << c.in;
}

TEST_F(Sessions, ChildGetsItsArgumentsTheDirectoryAndNothingElse) {
  std::string log = tmp.File("log");
  std::string prog = Script("logger", "printf '%s\\0' \"$@\" > " + log +
                                          ".args\n"
                                          "pwd > " +
                                          log +
                                          ".cwd\n"
                                          "readlink /proc/$$/fd/0 > " +
                                          log +
                                          ".stdin\n"
                                          "cut -d' ' -f5 /proc/$$/stat > " +
                                          log +
                                          ".pgid\n"
                                          "[ -e /proc/$$/fd/47 ] && echo leaked > " +
                                          log +
                                          ".fd\n"
                                          "echo done >> " +
                                          log +
                                          ".fd\n"
                                          "exit 0\n");
  std::filesystem::create_directories(tmp.File("play"));
  ASSERT_EQ(DosSetCurrentDir(HostToDrive(tmp.File("play")).c_str()), NO_ERROR);
  int fd = open("/dev/null", O_RDONLY);  // an open descriptor without close-on-exec
  ASSERT_EQ(dup2(fd, 47), 47);
  close(fd);

  std::string song = HostToDrive(tmp.File("a b")) + "\\it\\\"s;$(touch pwned)`id`.mp3";
  ASSERT_EQ(Start(prog, "-x \"" + song + "\" c:/q/../r E:\\z \"\" tail"), NO_ERROR);
  close(47);
  EXPECT_NE(id, 0u);
  EXPECT_NE(pid, 0u);
  EXPECT_STREQ(loadError, "");
  EXPECT_EQ(End(), EndOf(id, 0u));

  std::vector<std::string> want = {
      "-x", tmp.File("a b/it\"s;$(touch pwned)`id`.mp3"), "/r", "E:\\z", "", "tail"};
  EXPECT_EQ(SplitNul(twtest::ReadFile(log + ".args")), want);
  EXPECT_EQ(twtest::ReadFile(log + ".cwd"), tmp.File("play") + "\n");
  EXPECT_EQ(twtest::ReadFile(log + ".stdin"), "/dev/null\n");
  EXPECT_EQ(twtest::ReadFile(log + ".pgid"), std::to_string(pid) + "\n");
  EXPECT_EQ(twtest::ReadFile(log + ".fd"), "done\n");
  EXPECT_FALSE(std::filesystem::exists(tmp.File("play/pwned")));
  // An ended session is not ours to stop any more.
  EXPECT_EQ(DosStopSession(STOP_SESSION_SPECIFIED, id), ERROR_SMG_SESSION_NOT_FOUND);
  DosSetCurrentDir("\\");
}

TEST_F(Sessions, EndElementCarriesTheExitCode) {
  struct Case {
    const char* body;
    ULONG code;
  } cases[] = {{"exit 3\n", 3}, {"kill -SEGV $$\n", 128 + SIGSEGV}};
  for (const auto& c : cases) {
    ASSERT_EQ(Start(Script("p", c.body), ""), NO_ERROR) << c.body;
    EXPECT_EQ(End(), EndOf(id, c.code)) << c.body;
  }
}

TEST_F(Sessions, StopEndsTheWholeGroup) {
  std::string log = tmp.File("child");
  ASSERT_EQ(Start(Script("p", "sleep 100 &\necho $! > " + log + "\nwait\n"), ""), NO_ERROR);
  ASSERT_TRUE(WaitFor([&] { return !twtest::ReadFile(log).empty(); }));
  pid_t grandchild = std::stoi(twtest::ReadFile(log));
  EXPECT_EQ(DosStopSession(STOP_SESSION_SPECIFIED, id), NO_ERROR);
  EXPECT_EQ(End(), EndOf(id, 128u + SIGTERM));
  EXPECT_TRUE(WaitFor([&] { return Gone(grandchild); }));
}

TEST_F(Sessions, ProgramThatIgnoresThePoliteSignalStillEnds) {
  std::string log = tmp.File("ready");
  ASSERT_EQ(
      Start(Script("p", "trap '' TERM\necho ready > " + log + "\nwhile :; do sleep 1; done\n"), ""),
      NO_ERROR);
  ASSERT_TRUE(WaitFor([&] { return !twtest::ReadFile(log).empty(); }));
  EXPECT_EQ(DosStopSession(STOP_SESSION_SPECIFIED, id), NO_ERROR);
  EXPECT_EQ(DosStopSession(STOP_SESSION_SPECIFIED, id), NO_ERROR);  // twice is harmless
  EXPECT_EQ(End(), EndOf(id, 128u + SIGKILL));
}

// A player that was stopped (it stopped itself, or someone paused it with
// SIGSTOP) gets the polite signal too, not only SIGKILL at the grace's end.
TEST_F(Sessions, AStoppedPlayerEndsByThePoliteSignal) {
  ASSERT_EQ(Start(Script("p", "kill -STOP $$\nsleep 100\n"), ""), NO_ERROR);
  ASSERT_TRUE(WaitFor([&] {
    std::string st = twtest::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    return st.find(") T") != std::string::npos;
  }));
  EXPECT_EQ(DosStopSession(STOP_SESSION_SPECIFIED, id), NO_ERROR);
  EXPECT_EQ(End(), EndOf(id, 128u + SIGTERM));
}

// The program ends while one session was told to stop but has not ended
// (it ignores the polite signal; the grace is long) and another runs on its
// own: the first ends with the program, the second keeps running. The ending
// program is a child of the test (a death test in a fresh process), which
// finds the scripts' directory in the environment the test hands down.
TEST_F(Sessions, ASessionToldToStopEndsWithTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszDir = getenv("TW_SESSION_EXIT_DIR");
  std::string dir = pszDir ? pszDir : tmp.path();
  twtest::ScopedEnv env("TW_SESSION_EXIT_DIR", dir);
  std::string body = "trap '' TERM\necho $$ > \"$0.pid\"\nwhile :; do sleep 1; done\n";
  std::string stopped = dir + "/stopped", running = dir + "/running";
  EXPECT_EXIT(
      {
        tw::dos::SetStopGrace(std::chrono::seconds(60));
        for (const std::string& path : {stopped, running}) {
          twtest::WriteFile(path, "#!/bin/sh\n" + body);
          chmod(path.c_str(), 0755);
          if (Start(HostToDrive(path), "") != NO_ERROR) std::_Exit(2);
          if (!WaitFor([&] { return !twtest::ReadFile(path + ".pid").empty(); })) std::_Exit(3);
          if (path == stopped) DosStopSession(STOP_SESSION_SPECIFIED, id);
        }
        // Long enough for the polite signal to have gone out and been ignored.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::filesystem::remove_all(tmp.path());  // the child's own, unused
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::string stoppedPid = twtest::ReadFile(stopped + ".pid");
  std::string runningPid = twtest::ReadFile(running + ".pid");
  ASSERT_FALSE(stoppedPid.empty());
  ASSERT_FALSE(runningPid.empty());
  pid_t pStopped = std::stoi(stoppedPid), pRunning = std::stoi(runningPid);
  EXPECT_TRUE(WaitFor([&] { return Gone(pStopped); }));
  EXPECT_FALSE(Gone(pRunning));
  // The test's own cleanup: the scripts are in groups of their own.
  kill(-pStopped, SIGKILL);
  kill(-pRunning, SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return Gone(pRunning); }));
}

// Many sessions at once, ending every way a session ends: each reports once,
// with its own code, while the others still run or wait out their grace. The
// reader waits on the queue, as the runner does.
TEST_F(Sessions, ManySessionsAtOnceEachReportOnce) {
  std::string ready = tmp.File("ready");
  std::string prog = Script("p",
                            "case $1 in\n"
                            "  wait) echo >> " +
                                ready +
                                "; while :; do sleep 1; done ;;\n"
                                "  stubborn) trap '' TERM; echo >> " +
                                ready +
                                "; while :; do sleep 1; done ;;\n"
                                "  kill) kill -KILL $$ ;;\n"
                                "  *) exit $1 ;;\n"
                                "esac\n");
  std::map<ULONG, ULONG> want;
  std::vector<ULONG> toStop;
  for (int i = 0; i < 24; i++) {
    std::string arg = i % 6 == 0   ? "wait"
                      : i % 6 == 1 ? "stubborn"
                      : i % 6 == 2 ? "kill"
                                   : std::to_string(i);
    ASSERT_EQ(Start(prog, arg), NO_ERROR) << i;
    want[id] = arg == "wait"       ? 128 + SIGTERM
               : arg == "stubborn" ? 128 + SIGKILL
               : arg == "kill"     ? 128 + SIGKILL
                                   : static_cast<ULONG>(i);
    if (i % 6 < 2) toStop.push_back(id);
  }
  ASSERT_TRUE(WaitFor([&] { return twtest::ReadFile(ready).size() == toStop.size(); }));
  for (ULONG s : toStop) EXPECT_EQ(DosStopSession(STOP_SESSION_SPECIFIED, s), NO_ERROR);
  std::map<ULONG, ULONG> got;
  for (size_t i = 0; i < want.size(); i++) {
    auto [sid, code] = WaitedEnd();
    ASSERT_NE(sid, 0u) << "only " << i << " ends";
    EXPECT_TRUE(got.emplace(sid, code).second) << "session " << sid << " reported twice";
  }
  EXPECT_EQ(got, want);
  for (auto& [sid, code] : want) EXPECT_EQ(tw::dos::SessionProcess(sid), 0) << sid;
  REQUESTDATA rq;
  ULONG cb;
  PVOID pv = nullptr;
  BYTE prio;
  EXPECT_EQ(DosReadQueue(hq, &rq, &cb, &pv, 0, DCWW_NOWAIT, &prio, 0), ERROR_QUE_EMPTY);
  id = 0;
}

// A reader that gets another element and leaves hands its session back:
// the session's later end is still reported.
TEST_F(Sessions, SessionOfAReaderThatLeftStillReports) {
  std::string go = tmp.File("go");
  ASSERT_EQ(Start(Script("p", "while [ ! -e " + go + " ]; do sleep 0.02; done\nexit 7\n"), ""),
            NO_ERROR);
  static char other[] = "other";
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the reader waits, most likely
    EXPECT_TRUE(tw::dos::WriteQueue(tw::dos::FindQueue(kTermQ), REQUESTDATA{0, 5}, sizeof other,
                                    other, 0, false));
  });
  REQUESTDATA rq;
  ULONG cb;
  PVOID pv = nullptr;
  BYTE prio;
  EXPECT_EQ(DosReadQueue(hq, &rq, &cb, &pv, 0, DCWW_WAIT, &prio, 0), NO_ERROR);
  writer.join();
  EXPECT_EQ(rq.ulData, 5u);
  twtest::WriteFile(go, "");
  EXPECT_EQ(End(), EndOf(id, 7));
}

// Closing the queue releases a thread that waits on it while its session
// still runs; the session ends later all the same.
TEST_F(Sessions, ClosingTheQueueReleasesItsReader) {
  ASSERT_EQ(Start(Script("p", "while :; do sleep 1; done\n"), ""), NO_ERROR);
  std::atomic<APIRET> rc{NO_ERROR};
  std::atomic<bool> back{false};
  std::thread reader([&] {
    REQUESTDATA rq;
    ULONG cb;
    PVOID pv = nullptr;
    BYTE prio;
    rc = DosReadQueue(hq, &rq, &cb, &pv, 0, DCWW_WAIT, &prio, 0);
    back = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it wait, most likely
  EXPECT_EQ(DosCloseQueue(hq), NO_ERROR);
  EXPECT_TRUE(WaitFor([&] { return back.load(); }));
  reader.join();
  EXPECT_EQ(rc, ERROR_QUE_INVALID_HANDLE);
  EXPECT_EQ(DosStopSession(STOP_SESSION_SPECIFIED, id), NO_ERROR);
  EXPECT_TRUE(WaitFor([&] { return tw::dos::SessionProcess(id) == 0; }));
  ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, kTermQ), NO_ERROR);  // for TearDown
}

TEST_F(Sessions, StartFailures) {
  std::filesystem::create_directories(tmp.File("dir"));
  twtest::WriteFile(tmp.File("plain"), "not a program\n");
  chmod(tmp.File("plain").c_str(), 0644);
  twtest::WriteFile(tmp.File("noformat"), "\x01\x02\x03 no format\n");
  chmod(tmp.File("noformat").c_str(), 0755);
  std::string noInterp = Script("nointerp", "exit 0\n", "#!/no/such/interp -x\n");
  struct Case {
    std::string program;
    APIRET rc;
    std::string loadError;
    const char* termQ = kTermQ;
  } cases[] = {
      {HostToDrive(tmp.File("missing")), ERROR_FILE_NOT_FOUND, HostToDrive(tmp.File("missing"))},
      {HostToDrive(tmp.File("dir")), ERROR_ACCESS_DENIED, HostToDrive(tmp.File("dir"))},
      {HostToDrive(tmp.File("plain")), ERROR_ACCESS_DENIED, HostToDrive(tmp.File("plain"))},
      {HostToDrive(tmp.File("noformat")), ERROR_BAD_EXE_FORMAT, HostToDrive(tmp.File("noformat"))},
      {"E:\\players\\mpg123", ERROR_NOT_READY, ""},
      {"", ERROR_INVALID_PARAMETER, ""},
      {"no-such-program-on-the-path", ERROR_FILE_NOT_FOUND, "no-such-program-on-the-path"},
      {Script("ok", "exit 0\n"), ERROR_QUE_NAME_NOT_EXIST, "", "\\QUEUES\\NOT_THERE.QUE"},
      // The file is there but its interpreter is not: no session, and the
      // missing module is named.
      {noInterp, NO_ERROR, "C:\\no\\such\\interp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Start(c.program, "", SSF_RELATED_CHILD, c.termQ), c.rc) << c.program;
    EXPECT_EQ(loadError, c.loadError) << c.program;
    EXPECT_EQ(id, 0u) << c.program;
  }
  REQUESTDATA rq;
  ULONG cb;
  PVOID pv;
  EXPECT_EQ(DosReadQueue(hq, &rq, &cb, &pv, 0, DCWW_NOWAIT, nullptr, 0), ERROR_QUE_EMPTY);
}

// The parent process of pid, 0 when it is gone.
pid_t ParentOf(pid_t pid) {
  std::string st = twtest::ReadFile("/proc/" + std::to_string(pid) + "/status");
  size_t at = st.find("PPid:");
  return at == std::string::npos ? 0 : std::atoi(st.c_str() + at + 5);
}

TEST_F(Sessions, IndependentSessionIsNotOurChildAndLeavesNoZombie) {
  std::string log = tmp.File("mixer.log");
  ASSERT_EQ(Start(Script("mixer", "echo \"$$ $# $(pwd)\" > '" + log + "'\nexec sleep 100\n"), "",
                  SSF_RELATED_INDEPENDENT, nullptr),
            NO_ERROR);
  ASSERT_NE(pid, 0u);
  EXPECT_NE(id, 0u);
  ASSERT_TRUE(WaitFor([&] { return !twtest::ReadFile(log).empty(); }));
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  EXPECT_EQ(twtest::ReadFile(log), std::to_string(pid) + " 0 " + cwd + "\n");
  // Not ours: the host's init (or the nearest subreaper) adopted it.
  EXPECT_NE(ParentOf(static_cast<pid_t>(pid)), getpid());
  EXPECT_EQ(getpgid(static_cast<pid_t>(pid)), static_cast<pid_t>(pid)) << "a group of its own";
  // Neither stopped nor watched.
  EXPECT_EQ(DosStopSession(STOP_SESSION_SPECIFIED, id), ERROR_SMG_SESSION_NOT_FOUND);
  DosStopSession(STOP_SESSION_ALL, 0);
  EXPECT_EQ(tw::dos::SessionProcess(id), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(Gone(static_cast<pid_t>(pid)));
  kill(static_cast<pid_t>(pid), SIGKILL);
  // Whoever adopted it reaps it; we hold no zombie.
  EXPECT_TRUE(WaitFor([&] { return ParentOf(static_cast<pid_t>(pid)) != getpid(); }));
  REQUESTDATA rq;
  ULONG cb;
  PVOID pv;
  EXPECT_EQ(DosReadQueue(hq, &rq, &cb, &pv, 0, DCWW_NOWAIT, nullptr, 0), ERROR_QUE_EMPTY);
  id = 0;
}

TEST_F(Sessions, IndependentStartFailuresAndTheSearchPath) {
  EXPECT_EQ(Start(HostToDrive(tmp.File("missing")), "", SSF_RELATED_INDEPENDENT, nullptr),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(pid, 0u);
  EXPECT_EQ(Start("no-such-program-anywhere", "", SSF_RELATED_INDEPENDENT, nullptr),
            ERROR_FILE_NOT_FOUND);
  twtest::WriteFile(tmp.File("plain"), "not a program");
  chmod(tmp.File("plain").c_str(), 0644);
  EXPECT_NE(Start(HostToDrive(tmp.File("plain")), "", SSF_RELATED_INDEPENDENT, nullptr), NO_ERROR);
  // A bare name is found on the search path.
  std::string mark = tmp.File("found");
  Script("tw-test-mixer", "touch '" + mark + "'\n");
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (tmp.path() + ":" + oldPath).c_str(), 1);
  EXPECT_EQ(Start("tw-test-mixer", "", SSF_RELATED_INDEPENDENT, nullptr), NO_ERROR);
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(WaitFor([&] { return access(mark.c_str(), F_OK) == 0; }));
  id = 0;
}

}  // namespace
