// The window channel between processes: a peer process (this test program
// started again) owns a window; this one queries, sends and posts to it.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/wincore.h"
#include "platform/dos/mem.h"
#include "platform/dos/process.h"
#include "platform/os2.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace {

constexpr PCSZ kName = "\\sharemem\\TW_PEER";
constexpr ULONG kCopy = WM_USER + 1;         // copy mp1's string into the block; answer its length
constexpr ULONG kCount = WM_USER + 2;        // count posted messages in the block
constexpr ULONG kStillMapped = WM_USER + 3;  // is the last mp1 still mapped here?
constexpr ULONG kLength = WM_USER + 4;  // strlen of mp1, read as the program reads a file string
constexpr ULONG kNotMapped = 0xFFFF;

// The peer's layout of the named block.
struct PeerBlock {
  HWND hwnd;
  ULONG posted;
  char copied[200];
};

PeerBlock* g_peer = nullptr;
PVOID g_lastMp1 = nullptr;

MRESULT EXPENTRY PeerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case kCopy:
      g_lastMp1 = mp1;
      // A block arrives mapped at an address of this process, and is the only
      // kind of pointer worth reading; a raw pointer of the sender is not.
      if (!mp1) return MRFROMLONG(kNotMapped);
      {
        bool mapped = false;
        for (int back = 0; back < 64 && !mapped; ++back)
          mapped = tw::dos::IsRegisteredMemory(static_cast<char*>(mp1) - back);
        if (!mapped) return MRFROMLONG(kNotMapped);
      }
      std::strncpy(g_peer->copied, static_cast<char*>(mp1), sizeof g_peer->copied - 1);
      return MRFROMLONG(std::strlen(static_cast<char*>(mp1)));
    case kCount: ++g_peer->posted; return nullptr;
    case kStillMapped: return MRFROMLONG(tw::dos::IsRegisteredMemory(g_lastMp1) ? 1 : 0);
    case kLength: return MRFROMLONG(mp1 ? std::strlen(static_cast<char*>(mp1)) : 0);
    case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr); return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool WaitFor(const std::function<bool()>& pred, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Runs only inside the peer process.
TEST(RemotePeer, Serve) {
  if (!std::getenv("TW_REMOTE_PEER") || std::getenv("TW_REMOTE_HWND_FILE"))
    GTEST_SKIP() << "runs as the peer process only";
  if (const char* spare = std::getenv("TW_REMOTE_SPARE_FDS")) {
    // A small descriptor table: this many beyond those open now.
    int open = static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                              std::filesystem::directory_iterator()));
    rlimit rl{};
    getrlimit(RLIMIT_NOFILE, &rl);
    rl.rlim_cur = static_cast<rlim_t>(open + std::atoi(spare));
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
  }
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(WinRegisterClass(hab, "TWPeer", PeerProc, 0, 0));
  PVOID pb = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&pb, kName, sizeof(PeerBlock), PAG_COMMIT | PAG_WRITE), NO_ERROR);
  g_peer = static_cast<PeerBlock*>(pb);
  HWND hwnd =
      WinCreateWindow(HWND_OBJECT, "TWPeer", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(hwnd, 0u);
  g_peer->hwnd = hwnd;
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  WinDestroyWindow(hwnd);
  DosFreeMem(pb);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

// A peer that owns a window but no shared memory: it publishes the handle
// in a file. Its windows are reachable all the same.
TEST(RemotePeer, ServeWithoutSharedMemory) {
  const char* file = std::getenv("TW_REMOTE_HWND_FILE");
  if (!file) GTEST_SKIP() << "runs as the peer process only";
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(WinRegisterClass(hab, "TWPeer", PeerProc, 0, 0));
  HWND hwnd =
      WinCreateWindow(HWND_OBJECT, "TWPeer", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(hwnd, 0u);
  twtest::WriteFile(std::string(file) + ".new", std::to_string(hwnd));
  std::filesystem::rename(std::string(file) + ".new", file);
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

// Each test gives the runtime directory a new place. This process made its
// window tag once, locked in the directory it had then; it locks the tag in
// the new one too, so that a peer started there never takes the same tag
// (a handle with this process's tag is never asked of another process).
void MoveRuntimeDir(const std::string& dir) {
  ULONG own = tw::core::ProcessHandleTag();
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  ASSERT_EQ(tw::dos::HoldProcessTag(own), own);
}

// Starts this test program again as the peer named (a RemotePeer test),
// with env before this process's environment.
pid_t SpawnPeer(const std::string& test, std::vector<std::string> env) {
  env.push_back("TW_REMOTE_PEER=1");
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter = "--gtest_filter=RemotePeer." + test;
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

TEST(RemoteChannel, OpensWithTheGuiQueueNotWithSharedMemory) {
  twtest::TempDir dir;
  MoveRuntimeDir(dir.path());
  std::string file = dir.File("hwnd");
  pid_t peer = SpawnPeer("ServeWithoutSharedMemory",
                         {"XDG_RUNTIME_DIR=" + dir.path(), "TW_REMOTE_HWND_FILE=" + file});
  ASSERT_GT(peer, 0);
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(file); }));
  HWND hwnd = static_cast<HWND>(std::stoul(twtest::ReadFile(file)));
  PID pid = 0;
  TID tid = 0;
  EXPECT_TRUE(WinQueryWindowProcess(hwnd, &pid, &tid));
  EXPECT_EQ(pid, static_cast<PID>(peer));
  EXPECT_TRUE(WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr));
  int status = -1;
  bool ended = WaitFor([&] { return waitpid(peer, &status, WNOHANG) == peer; });
  if (!ended) {
    kill(peer, SIGKILL);
    waitpid(peer, &status, 0);
  }
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// What the peer holds now: open descriptors, mappings, threads.
struct Holdings {
  size_t fds = 0, maps = 0, threads = 0;
};
Holdings HoldingsOf(pid_t pid) {
  Holdings h;
  std::string proc = "/proc/" + std::to_string(pid);
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(proc + "/fd")) ++h.fds;
  std::ifstream maps(proc + "/maps");
  for (std::string line; std::getline(maps, line);) ++h.maps;
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) h.threads = std::stoul(line.substr(8));
  return h;
}

// A connection to the peer's endpoint that says nothing.
int ConnectIdle(const std::string& dir, pid_t peer) {
  std::string path;
  for (auto& e : std::filesystem::directory_iterator(dir + "/tunewell")) {
    std::string name = e.path().filename();
    if (name.rfind("ch-", 0) == 0 &&
        name.find("-" + std::to_string(peer) + ".sock") != std::string::npos)
      path = e.path();
  }
  int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (path.empty() || connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(s);
    return -1;
  }
  return s;
}

class Remote : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MoveRuntimeDir(dir_.path()));
    Start({});
  }
  void Start(std::vector<std::string> env) {
    if (peer_ > 0) {
      kill(peer_, SIGKILL);
      waitpid(peer_, nullptr, 0);
      peer_ = -1;
    }
    if (view_) DosFreeMem(view_);
    view_ = nullptr;
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    env.push_back("XDG_RUNTIME_DIR=" + dir_.path());
    peer_ = SpawnPeer("Serve", env);
    ASSERT_GT(peer_, 0);

    ASSERT_TRUE(WaitFor([&] {
      if (!view_ && DosGetNamedSharedMem(&view_, kName, PAG_READ)) return false;
      return block()->hwnd != 0;
    })) << "the peer never published its window";
    hwnd_ = block()->hwnd;
  }
  void TearDown() override {
    if (peer_ > 0) {
      kill(peer_, SIGKILL);
      waitpid(peer_, nullptr, 0);
    }
    if (view_) DosFreeMem(view_);
  }
  bool PeerAlive() { return peer_ > 0 && waitpid(peer_, nullptr, WNOHANG) == 0; }
  // Gives a block holding text to the peer, the way a second copy hands a file over.
  PVOID Given(const char* text) {
    PVOID pb = nullptr;
    if (DosAllocSharedMem(&pb, nullptr, 64, PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE) != NO_ERROR)
      return nullptr;
    DosGiveSharedMem(pb, static_cast<PID>(peer_), PAG_WRITE);
    std::strcpy(static_cast<char*>(pb), text);
    return pb;
  }
  int WaitPeer() {
    int status = -1;
    waitpid(peer_, &status, 0);
    peer_ = -1;
    return status;
  }

  twtest::TempDir dir_;
  pid_t peer_ = -1;
  // The peer writes while this process reads.
  volatile PeerBlock* block() { return static_cast<volatile PeerBlock*>(view_); }
  PVOID view_ = nullptr;
  HWND hwnd_ = 0;
};

TEST_F(Remote, SendBlocksUntilHandledAndCarriesGivenMemory) {
  PID pid = 0;
  TID tid = 0;
  ASSERT_TRUE(WinQueryWindowProcess(hwnd_, &pid, &tid));
  EXPECT_EQ(pid, static_cast<PID>(peer_));

  PVOID pb = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&pb, nullptr, 32, PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE), NO_ERROR);
  ASSERT_EQ(DosGiveSharedMem(pb, pid, PAG_WRITE), NO_ERROR);
  std::strcpy(static_cast<char*>(pb), "\"C:\\music\\a.mp3");

  // The answer comes back only once the procedure has run: what it copied
  // is there when WinSendMsg returns.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd_, kCopy, pb, nullptr)), 15u);
  EXPECT_STREQ(const_cast<char*>(block()->copied), "\"C:\\music\\a.mp3");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd_, kCopy, static_cast<char*>(pb) + 1, nullptr)), 14u)
      << "a pointer into the block keeps its offset";
  EXPECT_STREQ(const_cast<char*>(block()->copied), "C:\\music\\a.mp3");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd_, kStillMapped, nullptr, nullptr)), 0u)
      << "the receiver's view is released once the procedure has returned";
  EXPECT_EQ(DosFreeMem(pb), NO_ERROR);

  // Memory not given to the receiver never travels.
  PVOID kept = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&kept, nullptr, 32, PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE), NO_ERROR);
  ASSERT_EQ(DosGiveSharedMem(kept, pid + 100000, PAG_WRITE), NO_ERROR);
  EXPECT_EQ(WinSendMsg(hwnd_, kCopy, kept, nullptr), nullptr) << "a bare address is refused";
  EXPECT_STREQ(const_cast<char*>(block()->copied), "C:\\music\\a.mp3") << "the procedure never ran";
  EXPECT_EQ(DosFreeMem(kept), NO_ERROR);

  // Posted messages arrive in order, and the call does not wait.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(WinPostMsg(hwnd_, kCount, nullptr, nullptr));
  EXPECT_TRUE(WaitFor([&] { return block()->posted == 3; }));

  // Handles the peer does not own, or that carry this process's tag.
  HWND unknown = hwnd_ + 0x100;
  HWND own = (tw::core::ProcessHandleTag() << 24) | 0x777;
  for (HWND h : {unknown, own, HWND{0}}) {
    EXPECT_FALSE(WinQueryWindowProcess(h, &pid, &tid)) << std::hex << h;
    EXPECT_EQ(WinSendMsg(h, kCopy, nullptr, nullptr), nullptr) << std::hex << h;
    EXPECT_FALSE(WinPostMsg(h, kCount, nullptr, nullptr)) << std::hex << h;
  }

  EXPECT_TRUE(WinPostMsg(hwnd_, WM_CLOSE, nullptr, nullptr));
  int status = WaitPeer();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(WinQueryWindowProcess(hwnd_, &pid, &tid)) << "the peer has ended";
  EXPECT_EQ(WinSendMsg(hwnd_, kCopy, nullptr, nullptr), nullptr);
}

TEST_F(Remote, AnotherUserReachesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  std::vector<std::string> sockets;
  for (auto& e : std::filesystem::directory_iterator(dir_.path() + "/tunewell"))
    if (e.path().extension() == ".sock") sockets.push_back(e.path());
  ASSERT_FALSE(sockets.empty());

  pid_t other = fork();
  if (other == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    int reached = 0;
    for (const std::string& path : sockets) {
      int s = socket(AF_UNIX, SOCK_SEQPACKET, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
      if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) ++reached;
      close(s);
    }
    if (WinPostMsg(hwnd_, kCount, nullptr, nullptr)) ++reached;
    _exit(reached == 0 ? 0 : 1);
  }
  int status = -1;
  waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Still reachable for this user, and untouched by the other.
  PID pid = 0;
  TID tid = 0;
  EXPECT_TRUE(WinQueryWindowProcess(hwnd_, &pid, &tid));
  EXPECT_EQ(block()->posted, 0u);
}

// A hostile peer of the same user: whatever it sends, the receiver stays
// up, takes the next hand-off and keeps nothing.
TEST_F(Remote, NumbersWhereAPointerCouldBeAreRefused) {
  PVOID pb = Given("\"C:\\a.mp3");
  ASSERT_NE(pb, nullptr);
  struct Case {
    PVOID mp1, mp2;
  } cases[] = {
      {reinterpret_cast<PVOID>(0x10), nullptr},
      {reinterpret_cast<PVOID>(0x7fff0000dead), nullptr},
      {pb, reinterpret_cast<PVOID>(0x20)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WinSendMsg(hwnd_, kLength, c.mp1, c.mp2), nullptr) << c.mp1 << " " << c.mp2;
    EXPECT_FALSE(WinPostMsg(hwnd_, kLength, c.mp1, c.mp2)) << c.mp1 << " " << c.mp2;
  }
  EXPECT_TRUE(PeerAlive());
  EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd_, kLength, pb, nullptr)), 9u) << "the next hand-off arrives";
  DosFreeMem(pb);
}

TEST_F(Remote, MemoryOfPostedMessagesIsReleasedOnceDispatched) {
  // One round first, so that lazily made parts of the peer are there.
  PVOID first = Given("x");
  ASSERT_TRUE(WinPostMsg(hwnd_, kCount, first, nullptr));
  DosFreeMem(first);
  ASSERT_TRUE(WaitFor([&] { return block()->posted == 1; }));
  WinSendMsg(hwnd_, kCount, nullptr, nullptr);
  Holdings before = HoldingsOf(peer_);

  constexpr int kPosts = 100;
  for (int i = 0; i < kPosts; ++i) {
    PVOID pb = Given("\"C:\\song.mp3");
    ASSERT_NE(pb, nullptr);
    ASSERT_TRUE(WinPostMsg(hwnd_, kCount, pb, nullptr));
    DosFreeMem(pb);
  }
  ASSERT_TRUE(WaitFor([&] { return block()->posted == 2 + kPosts; }));
  WinSendMsg(hwnd_, kCount, nullptr, nullptr);  // the last post has been dispatched
  Holdings after = HoldingsOf(peer_);
  EXPECT_LE(after.fds, before.fds + 2);
  EXPECT_LE(after.maps, before.maps + 4);
}

TEST_F(Remote, IdleConnectionsAndAFullDescriptorTableStopNothing) {
  Start({"TW_REMOTE_SPARE_FDS=24"});
  Holdings before = HoldingsOf(peer_);
  // More idle connections than the peer has descriptors to spare: it must
  // neither start a thread for each nor stop listening once accept fails.
  std::vector<int> idle;
  for (int i = 0; i < 48; ++i) {
    int s = ConnectIdle(dir_.path(), peer_);
    if (s >= 0) idle.push_back(s);
  }
  ASSERT_GE(idle.size(), 30u);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LE(HoldingsOf(peer_).threads, before.threads + 2);

  // Answered once the idle ones have timed out (the listener backs off
  // meanwhile, and goes on).
  PID pid = 0;
  TID tid = 0;
  EXPECT_TRUE(WinQueryWindowProcess(hwnd_, &pid, &tid));
  // The peer has closed every idle connection.
  EXPECT_TRUE(WaitFor(
      [&] {
        for (int& s : idle) {
          char c;
          if (s >= 0 && recv(s, &c, 1, MSG_DONTWAIT) == 0) {
            close(s);
            s = -1;
          }
        }
        return std::all_of(idle.begin(), idle.end(), [](int s) { return s < 0; });
      },
      20000));
  for (int s : idle)
    if (s >= 0) close(s);
  PVOID pb = Given("\"C:\\b.mp3");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd_, kLength, pb, nullptr)), 9u);
  DosFreeMem(pb);
  EXPECT_TRUE(PeerAlive());
}

}  // namespace
