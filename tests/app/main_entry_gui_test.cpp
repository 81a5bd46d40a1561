// The program entry in real processes: the entry probe is the program's real
// main (message boxes and queued songs reported on stderr). In the Entry
// tests this test plays the running copy itself: it owns the named block and
// a recording window, and the probe starts as the second copy. In the
// Copies tests every copy is a probe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os2.h"
#include "resources/ids.h"
#include "tests/support/recorder.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace {

using twtest::Rec;
using twtest::Recorder;

constexpr PCSZ kShared = "\\sharemem\\TW_HWND";
constexpr ULONG kMainId = 77;

std::string DriveForm(const std::string& host) {
  std::string out = "C:";
  for (char c : host) out += c == '/' ? '\\' : c;
  return out;
}

// One runtime directory for the whole program, set before any test makes
// its message queue and windows: this process's endpoint opens with its
// first window, in the directory of the time.
class RuntimeDir : public ::testing::Environment {
 public:
  static inline std::string path;
  void SetUp() override {
    dir_ = std::make_unique<twtest::TempDir>();
    path = dir_->path();
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<twtest::TempDir> dir_;
};
[[maybe_unused]] ::testing::Environment* const g_runtimeDir =
    ::testing::AddGlobalTestEnvironment(new RuntimeDir);

class Entry : public ::testing::Test {
 protected:
  void SetUp() override {
    probe_ = std::getenv("TW_ENTRY_PROBE") ? std::getenv("TW_ENTRY_PROBE") : "";
    ASSERT_FALSE(probe_.empty()) << "TW_ENTRY_PROBE names the entry probe";
    tmp_ = std::make_unique<twtest::TempDir>();
    root_ = std::filesystem::canonical(tmp_->path()).string();
    run_ = root_ + "/run";
    std::filesystem::create_directories(run_);
    ASSERT_FALSE(RuntimeDir::path.empty());
    Recorder::Reset();
    Recorder::Register(pm_.hab);
    Recorder::Only({TWM_HANDLECMD});
    Recorder::CaptureStrings(TWM_HANDLECMD);
  }
  void TearDown() override {
    for (pid_t p : children_) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    if (block_) DosFreeMem(block_);
    if (hwnd_) WinDestroyWindow(hwnd_);
    tmp_.reset();
  }

  // Plays the running copy: the named block with a window handle in it.
  void BecomeRunningCopy(bool publish = true) {
    ASSERT_EQ(DosAllocSharedMem(&block_, kShared, 1024, PAG_COMMIT | PAG_WRITE), NO_ERROR);
    hwnd_ = Recorder::Create(HWND_DESKTOP, kMainId);
    if (publish) Publish(hwnd_);
  }
  void Publish(HWND hwnd) { *static_cast<volatile HWND*>(block_) = hwnd; }

  pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {probe_};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envs = env;
    // The copies of one test share a profile of their own and find no
    // players on the search path (a first start would bind the real ones).
    // The first of two entries of a name counts.
    envs.push_back("XDG_CONFIG_HOME=" + root_ + "/config");
    envs.push_back("PATH=" + root_ + "/bin");
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    std::vector<char*> a, ev;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : envs) ev.push_back(s.data());
    ev.push_back(nullptr);
    std::string err = root_ + "/err-" + std::to_string(children_.size());
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, run_.c_str());
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, probe_.c_str(), &fa, nullptr, a.data(), ev.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    children_.push_back(pid);
    errs_[pid] = err;
    return pid;
  }

  // Waits for the child while this copy keeps handling its messages.
  // Returns the exit code, or -1 when it did not end in time.
  int Wait(pid_t pid, int ms = 15000) {
    int status = 0;
    bool ended = twtest::PumpUntil(
        pm_.hab, [&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms);
    if (!ended) return -1;
    std::erase(children_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Err(pid_t pid) {
    std::ifstream in(errs_[pid]);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<std::string> Lines(pid_t pid, const std::string& tag) {
    std::vector<std::string> out;
    std::istringstream in(Err(pid));
    for (std::string line; std::getline(in, line);)
      if (line.rfind(tag, 0) == 0) out.push_back(line.substr(tag.size()));
    return out;
  }
  std::vector<std::string> Boxes(pid_t pid) { return Lines(pid, "[probe] box "); }
  // Error boxes only: a copy without a configured player warns about that.
  std::vector<std::string> Errors(pid_t pid) { return Lines(pid, "[probe] box Tunewell: Error!"); }
  std::vector<std::string> Queued(pid_t pid) { return Lines(pid, "[probe] cmd 0 "); }
  // The running copy's control window as published in the named block, or 0.
  // The view is given back at once: holding it would keep the block alive.
  static HWND Published() {
    PVOID view = nullptr;
    if (DosGetNamedSharedMem(&view, kShared, PAG_READ) != NO_ERROR) return 0;
    HWND hwnd = *static_cast<volatile HWND*>(view);
    DosFreeMem(view);
    return hwnd;
  }
  // Waits until a copy of the given pid publishes its window.
  HWND WaitPublished(pid_t pid) {
    HWND hwnd = 0;
    twtest::PumpUntil(
        pm_.hab,
        [&] {
          hwnd = Published();
          PID owner = 0;
          TID tid = 0;
          return hwnd && WinQueryWindowProcess(hwnd, &owner, &tid) && owner == PID(pid);
        },
        15000);
    return hwnd;
  }
  // Asks a running copy to close, as the desktop's close would.
  bool Close(HWND hwnd) {
    // A post that finds the copy's endpoint busy is tried again.
    return twtest::PumpUntil(
        pm_.hab, [&] { return WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr) != 0; }, 5000);
  }
  std::string Song(const std::string& name) { return "\"" + DriveForm(run_ + "/" + name); }

  twtest::Pm pm_;
  std::unique_ptr<twtest::TempDir> tmp_;
  std::string probe_, root_, run_;
  PVOID block_ = nullptr;
  HWND hwnd_ = 0;
  std::vector<pid_t> children_;
  std::map<pid_t, std::string> errs_;
};

TEST_F(Entry, SecondCopyHandsItsFileOverInDriveForm) {
  BecomeRunningCopy();
  std::filesystem::create_directories(run_ + "/sub");
  struct Case {
    std::string arg;
    std::string queued;
  } cases[] = {
      {"song.mp3", "\"" + DriveForm(run_ + "/song.mp3")},
      {"./sub/../Café Noir.mp3", "\"" + DriveForm(run_ + "/Café Noir.mp3")},
      {"/music/a b/list.twl", "\"C:\\music\\a b\\list.twl"},
      {"C:\\already\\drive.mp3", "\"C:\\already\\drive.mp3"},
      {"D:\\other\\drive.ogg", "\"D:\\other\\drive.ogg"},
      // Local file URIs, as some launchers pass them.
      {"file:///music/a%20b/D%C3%ADa%20100%25.mp3", "\"C:\\music\\a b\\Día 100%.mp3"},
      {"file://localhost/music/x.mp3", "\"C:\\music\\x.mp3"},
      {"FILE:/music/%23one.mp3", "\"C:\\music\\#one.mp3"},
  };
  for (const Case& c : cases) {
    Recorder::Clear();
    pid_t pid = Start({c.arg});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), 0) << c.arg << "\n" << Err(pid);
    // Exactly what a drop on the control window sends: the file string, 0.
    EXPECT_MESSAGES(c.arg, {Rec(kMainId, TWM_HANDLECMD, 0, 0, true, c.queued, "")});
    EXPECT_TRUE(Boxes(pid).empty()) << Err(pid);
  }
}

// A host name with a backslash in it has no drive form (the backslash would
// split it and name another file): the second copy refuses it by name and
// hands nothing over; the first copy refuses it and opens without a song.
TEST_F(Entry, FileNameWithABackslashIsRefusedByName) {
  BecomeRunningCopy();
  const std::string args[] = {"odd\\name.mp3", "/music/a\\b.mp3",
                              "/tmp/dl/..\\..\\home/ann/thesis.mp3"};
  for (const std::string& arg : args) {
    Recorder::Clear();
    pid_t pid = Start({arg});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), 1) << arg << "\n" << Err(pid);
    EXPECT_MESSAGES(arg, {});
    EXPECT_EQ(Boxes(pid),
              std::vector<std::string>{"Tunewell: Error!|Can't queue this file:\\n" + arg +
                                       "\\nIts name holds a backslash, which "
                                       "Tunewell reads as a directory separator.|16384"})
        << arg;
  }
  DosFreeMem(block_);
  block_ = nullptr;
  pid_t first = Start({args[1]});
  HWND hwnd = WaitPublished(first);
  ASSERT_NE(hwnd, 0u) << Err(first);
  EXPECT_TRUE(Queued(first).empty()) << Err(first);
  EXPECT_EQ(Errors(first).size(), 1u) << Err(first);
  EXPECT_TRUE(Close(hwnd));
  EXPECT_EQ(Wait(first), 0) << Err(first);
}

TEST_F(Entry, DecisionByLookUpAndArgumentCount) {
  struct Case {
    const char* what;
    bool running;
    std::vector<std::string> args;
    int code;
    std::vector<std::string> boxes;
  } cases[] = {
      {"running, no file", true, {}, 1, {}},
      {"running, two files",
       true,
       {"a.mp3", "b.mp3"},
       1,
       {"Tunewell: Error!|Internal API error!\\nReturn Code = 0|16384"}},
      {"none running, two files",
       false,
       {"a.mp3", "b.mp3"},
       1,
       {"Tunewell: Error!|Internal API error!\\nReturn Code = 2|16384"}},
  };
  for (const Case& c : cases) {
    if (c.running && !block_) BecomeRunningCopy();
    if (!c.running && block_) {
      DosFreeMem(block_);
      block_ = nullptr;
    }
    Recorder::Clear();
    pid_t pid = Start(c.args, {"TW_TRACE=1"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), c.code) << c.what << "\n" << Err(pid);
    EXPECT_EQ(Boxes(pid), c.boxes) << c.what;
    EXPECT_MESSAGES(c.what, {});
    EXPECT_EQ(Err(pid).find("WM_INITDLG"), std::string::npos) << c.what << ": no window";
    EXPECT_EQ(Err(pid).find("[probe] cmd"), std::string::npos) << c.what << ": nothing queued";
    EXPECT_FALSE(std::filesystem::exists(run_ + "/Tunewell.INI")) << c.what << ": no profile";
  }
}

TEST_F(Entry, SecondCopyWaitsForTheWindowHandle) {
  BecomeRunningCopy(false);
  pid_t pid = Start({"late.mp3"});
  ASSERT_GT(pid, 0);
  // The handle appears a moment later, as when the first copy is still
  // building its window.
  twtest::PumpUntil(
      pm_.hab, [] { return false; }, 300);
  Publish(hwnd_);
  EXPECT_EQ(Wait(pid), 0) << Err(pid);
  EXPECT_MESSAGES("late handle", {Rec(kMainId, TWM_HANDLECMD, 0, 0, true,
                                      "\"" + DriveForm(run_ + "/late.mp3"), "")});
}

TEST_F(Entry, SecondCopyGivesNothingToAHandleWithoutWindow) {
  BecomeRunningCopy(false);
  Publish(0x7F00ABCD);  // no process owns a window of this handle
  pid_t pid = Start({"lost.mp3"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid, 20000), 1) << Err(pid);
  EXPECT_MESSAGES("no window", {});
}

using Copies = Entry;

TEST_F(Copies, FirstCopyQueuesItsFileAndTakesTheSecondCopysFile) {
  pid_t first = Start({"first.mp3"});
  ASSERT_GT(first, 0);
  HWND hwnd = WaitPublished(first);
  ASSERT_NE(hwnd, 0u) << Err(first);
  EXPECT_EQ(Queued(first), std::vector<std::string>{Song("first.mp3")});

  pid_t second = Start({"second.mp3"});
  EXPECT_EQ(Wait(second), 0) << Err(second);
  EXPECT_EQ(Queued(first), (std::vector<std::string>{Song("first.mp3"), Song("second.mp3")}))
      << "queued by the time the second copy has ended";
  EXPECT_TRUE(Queued(second).empty());

  // Closing the control window ends the copy and frees the block.
  EXPECT_TRUE(Close(hwnd));
  EXPECT_EQ(Wait(first), 0) << Err(first);
  EXPECT_EQ(Published(), 0u);
  EXPECT_TRUE(Errors(first).empty()) << Err(first);
}

// A copy that only hands its file over never starts the toolkit: given a
// display platform and no display to connect to, it still hands over and
// ends well (starting the toolkit there would abort the process).
TEST_F(Copies, SecondCopyHandsOverWithoutStartingTheToolkit) {
  pid_t first = Start({"first.mp3"});
  ASSERT_GT(first, 0);
  HWND hwnd = WaitPublished(first);
  ASSERT_NE(hwnd, 0u) << Err(first);
  pid_t second = Start({"second.mp3"}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="});
  EXPECT_EQ(Wait(second), 0) << Err(second);
  EXPECT_EQ(Queued(first), (std::vector<std::string>{Song("first.mp3"), Song("second.mp3")}));
  EXPECT_TRUE(Close(hwnd));
  EXPECT_EQ(Wait(first), 0) << Err(first);
}

TEST_F(Copies, ControlWindowTemplateFollowsTheScreenWidth) {
  // The probe reports the screen width it is given and the template it loads.
  struct Case {
    int cxScreen;
    std::string dlg;
  } cases[] = {{640, "108"}, {800, "108"}, {1024, "100"},
               {639, "100"}, {801, "100"}, {1920, "100"}};
  for (const Case& c : cases) {
    pid_t pid = Start({}, {"TW_PROBE_CXSCREEN=" + std::to_string(c.cxScreen)});
    HWND hwnd = WaitPublished(pid);
    ASSERT_NE(hwnd, 0u) << c.cxScreen << "\n" << Err(pid);
    EXPECT_EQ(Lines(pid, "[probe] dlg "), std::vector<std::string>{c.dlg}) << c.cxScreen;
    EXPECT_TRUE(Close(hwnd));
    EXPECT_EQ(Wait(pid), 0) << Err(pid);
  }
}

TEST_F(Copies, KilledFirstCopyLeavesTheNextStartAFirstCopy) {
  pid_t first = Start({});
  ASSERT_NE(WaitPublished(first), 0u) << Err(first);
  kill(first, SIGKILL);
  EXPECT_EQ(Wait(first), 128 + SIGKILL);
  // The killed copy's hold on the block ends with its last reference.
  EXPECT_TRUE(twtest::PumpUntil(
      pm_.hab, [] { return Published() == 0; }, 5000));

  pid_t next = Start({"after.mp3"});
  HWND hwnd = WaitPublished(next);
  ASSERT_NE(hwnd, 0u) << Err(next);
  EXPECT_EQ(Queued(next), std::vector<std::string>{Song("after.mp3")});
  EXPECT_TRUE(Errors(next).empty()) << Err(next);
  EXPECT_TRUE(Close(hwnd));
  EXPECT_EQ(Wait(next), 0);
}

TEST_F(Copies, FiveCopiesAtOnceLeaveOneCopyWithAllFive) {
  std::vector<pid_t> pids;
  std::vector<std::string> want;
  for (int i = 0; i < 5; ++i) {
    std::string name = "song" + std::to_string(i) + ".mp3";
    want.push_back(Song(name));
    pids.push_back(Start({name}));
  }
  // Four hand their files over and end; one stays.
  std::vector<pid_t> running = pids;
  twtest::PumpUntil(
      pm_.hab,
      [&] {
        std::erase_if(running, [](pid_t p) {
          int status = 0;
          return waitpid(p, &status, WNOHANG) == p && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        });
        return running.size() <= 1;
      },
      20000);
  ASSERT_EQ(running.size(), 1u);
  for (pid_t p : pids)
    if (p != running[0]) std::erase(children_, p);
  pid_t first = running[0];
  HWND hwnd = WaitPublished(first);
  ASSERT_NE(hwnd, 0u);
  std::vector<std::string> got = Queued(first);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want) << Err(first);
  for (pid_t p : pids) EXPECT_TRUE(Errors(p).empty()) << Err(p);
  EXPECT_TRUE(Close(hwnd));
  EXPECT_EQ(Wait(first), 0);
}

}  // namespace
