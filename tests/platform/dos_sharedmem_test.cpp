// Named and giveable shared memory: lifetime across processes, names, and
// refusal of blocks another user could reach.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos/mem.h"
#include "platform/dos/sharedmem.h"
#include "platform/os2.h"
#include "tests/support/tempdir.h"

namespace {

constexpr PCSZ kName = "\\sharemem\\TW_TEST";

// Each test gets a runtime directory of its own, so that runs in parallel
// (and a real copy of the program) never meet.
class SharedMem : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) oldXdg_ = old;
    hadXdg_ = old != nullptr;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (hadXdg_)
      setenv("XDG_RUNTIME_DIR", oldXdg_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

  // A child that creates the named block, stores value in it and waits to
  // be killed. Returns its pid once the block exists.
  pid_t StartHolder(ULONG value) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      PVOID pb = nullptr;
      char ok = DosAllocSharedMem(&pb, kName, 1024, PAG_COMMIT | PAG_WRITE) == 0 ? 'y' : 'n';
      if (ok == 'y') *static_cast<ULONG*>(pb) = value;
      if (write(fds[1], &ok, 1) != 1) _exit(2);
      for (;;) pause();
    }
    close(fds[1]);
    char ok = 0;
    bool started = read(fds[0], &ok, 1) == 1 && ok == 'y';
    close(fds[0]);
    if (!started && pid > 0) Kill(pid);
    return started ? pid : -1;
  }
  static void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  twtest::TempDir tmp_;
  std::string dir_;
  std::string oldXdg_;
  bool hadXdg_ = false;
};

TEST_F(SharedMem, NamedBlockLivesFromAllocUntilLastFree) {
  PVOID pb = nullptr, view = nullptr, other = nullptr;
  EXPECT_EQ(DosGetNamedSharedMem(&view, kName, PAG_READ), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(DosAllocSharedMem(&pb, kName, 1024, PAG_COMMIT | PAG_WRITE), NO_ERROR);
  EXPECT_EQ(*static_cast<ULONG*>(pb), 0u) << "a new block is zero-filled";
  EXPECT_EQ(DosAllocSharedMem(&other, kName, 1024, PAG_COMMIT | PAG_WRITE), ERROR_ALREADY_EXISTS);

  // The same name in another case is the same block, seen at its own address.
  ASSERT_EQ(DosGetNamedSharedMem(&view, "\\SHAREMEM\\tw_test", PAG_READ), NO_ERROR);
  EXPECT_NE(view, pb);
  *static_cast<ULONG*>(pb) = 0x8001;
  EXPECT_EQ(*static_cast<ULONG*>(view), 0x8001u);

  // The creator's free leaves the block to the remaining holder.
  EXPECT_EQ(DosFreeMem(pb), NO_ERROR);
  ASSERT_EQ(DosGetNamedSharedMem(&other, kName, PAG_READ), NO_ERROR);
  EXPECT_EQ(*static_cast<ULONG*>(other), 0x8001u);
  EXPECT_EQ(DosFreeMem(other), NO_ERROR);
  EXPECT_EQ(DosFreeMem(view), NO_ERROR);
  EXPECT_EQ(DosGetNamedSharedMem(&view, kName, PAG_READ), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosFreeMem(view), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosFreeMem(pb), ERROR_INVALID_ADDRESS) << "freed twice";
}

TEST_F(SharedMem, BlockOfAKilledCopyCountsAsAbsent) {
  pid_t holder = StartHolder(0x1234);
  ASSERT_GT(holder, 0);
  PVOID view = nullptr, pb = nullptr;
  ASSERT_EQ(DosGetNamedSharedMem(&view, kName, PAG_READ), NO_ERROR);
  EXPECT_EQ(*static_cast<ULONG*>(view), 0x1234u);
  EXPECT_EQ(DosAllocSharedMem(&pb, kName, 1024, PAG_COMMIT | PAG_WRITE), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(DosFreeMem(view), NO_ERROR);

  Kill(holder);
  EXPECT_EQ(DosGetNamedSharedMem(&view, kName, PAG_READ), ERROR_FILE_NOT_FOUND);
  holder = StartHolder(0x5678);
  ASSERT_GT(holder, 0) << "the next start becomes the first copy";
  Kill(holder);
  ASSERT_EQ(DosAllocSharedMem(&pb, kName, 1024, PAG_COMMIT | PAG_WRITE), NO_ERROR);
  EXPECT_EQ(*static_cast<ULONG*>(pb), 0u) << "a fresh block, not the dead copy's";
  EXPECT_EQ(DosFreeMem(pb), NO_ERROR);
}

TEST_F(SharedMem, AnyLiveHolderKeepsTheBlock) {
  pid_t holder = StartHolder(0x42);
  ASSERT_GT(holder, 0);
  PVOID view = nullptr, again = nullptr;
  ASSERT_EQ(DosGetNamedSharedMem(&view, kName, PAG_READ), NO_ERROR);
  Kill(holder);
  ASSERT_EQ(DosGetNamedSharedMem(&again, kName, PAG_READ), NO_ERROR);
  EXPECT_EQ(*static_cast<ULONG*>(again), 0x42u);
  EXPECT_EQ(DosFreeMem(again), NO_ERROR);
  EXPECT_EQ(DosFreeMem(view), NO_ERROR);
  EXPECT_EQ(DosGetNamedSharedMem(&view, kName, PAG_READ), ERROR_FILE_NOT_FOUND);
}

TEST_F(SharedMem, RefusesBadNamesAndFlags) {
  struct Case {
    PCSZ name;
    ULONG cb;
    ULONG flag;
    APIRET rc;
  } cases[] = {
      {"TW_HWND", 16, PAG_COMMIT | PAG_WRITE, ERROR_INVALID_NAME},
      {"\\sharemem\\", 16, PAG_COMMIT | PAG_WRITE, ERROR_INVALID_NAME},
      {"\\queues\\TW_HWND", 16, PAG_COMMIT | PAG_WRITE, ERROR_INVALID_NAME},
      {kName, 0, PAG_COMMIT | PAG_WRITE, ERROR_INVALID_PARAMETER},
      {kName, 16, PAG_COMMIT, ERROR_INVALID_PARAMETER},
      {kName, 16, PAG_COMMIT | PAG_WRITE | 0x8000, ERROR_INVALID_PARAMETER},
      {kName, 16, PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    PVOID pb = reinterpret_cast<PVOID>(1);
    EXPECT_EQ(DosAllocSharedMem(&pb, c.name, c.cb, c.flag), c.rc) << c.name << " " << c.flag;
    EXPECT_EQ(DosGetNamedSharedMem(&pb, c.name, PAG_READ),
              c.rc == ERROR_INVALID_NAME ? ERROR_INVALID_NAME : ERROR_FILE_NOT_FOUND)
        << c.name;
  }
  // Names other than the prefix and letters stay apart and stay one name.
  std::string a, b;
  ASSERT_TRUE(tw::dos::SharedMemHostName("\\sharemem\\a\\b", &a));
  ASSERT_TRUE(tw::dos::SharedMemHostName("\\sharemem\\a/b", &b));
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find('/', 1), std::string::npos) << a;
  EXPECT_EQ(b.find('/', 1), std::string::npos) << b;
}

TEST_F(SharedMem, BlockOthersCouldReachIsRefused) {
  std::string host;
  ASSERT_TRUE(tw::dos::SharedMemHostName(kName, &host));
  int fd = shm_open(host.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 1024), 0);
  // Open to the group, then (where we may) owned by somebody else.
  ASSERT_EQ(fchmod(fd, 0660), 0);
  PVOID pb = nullptr;
  EXPECT_EQ(DosGetNamedSharedMem(&pb, kName, PAG_READ), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosAllocSharedMem(&pb, kName, 1024, PAG_COMMIT | PAG_WRITE), ERROR_ACCESS_DENIED);
  if (geteuid() == 0) {
    ASSERT_EQ(fchmod(fd, 0600), 0);
    ASSERT_EQ(fchown(fd, 65534, 65534), 0);
    EXPECT_EQ(DosGetNamedSharedMem(&pb, kName, PAG_READ), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosAllocSharedMem(&pb, kName, 1024, PAG_COMMIT | PAG_WRITE), ERROR_ACCESS_DENIED);
  }
  close(fd);
  shm_unlink(host.c_str());
}

// A text in given memory that lacks its zero byte ends inside the
// receiver's mapping: a block of whole pages is followed by a page of zeros.
TEST_F(SharedMem, GivenTextWithoutItsZeroByteEndsInsideTheMapping) {
  const size_t cb = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  PVOID pb = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&pb, nullptr, static_cast<ULONG>(cb),
                              PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE),
            NO_ERROR);
  std::memset(pb, 'A', cb);
  ASSERT_EQ(DosGiveSharedMem(pb, 4242, PAG_WRITE), NO_ERROR);
  int fd = -1;
  size_t offset = 0;
  ULONG flag = 0;
  ASSERT_TRUE(tw::dos::FindGiftFor(pb, 4242, &fd, &offset, &flag));
  PVOID got = tw::dos::AdoptGivenMemory(fd, flag, 0);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(strlen(static_cast<char*>(got)), cb);
  EXPECT_EQ(DosFreeMem(got), NO_ERROR);
  EXPECT_EQ(DosFreeMem(pb), NO_ERROR);
}

TEST_F(SharedMem, GiveableBlockIsFoundOnlyForItsReceiver) {
  PVOID pb = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&pb, nullptr, 20, PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE), NO_ERROR);
  std::strcpy(static_cast<char*>(pb), "\"C:\\song.mp3");
  int fd = -1;
  size_t offset = 0;
  ULONG flag = 0;
  EXPECT_FALSE(tw::dos::FindGiftFor(pb, 4242, &fd, &offset, &flag)) << "not given yet";
  ASSERT_EQ(DosGiveSharedMem(pb, 4242, PAG_WRITE), NO_ERROR);
  EXPECT_FALSE(tw::dos::FindGiftFor(pb, 4243, &fd, &offset, &flag)) << "given to another";
  EXPECT_FALSE(tw::dos::FindGiftFor(static_cast<char*>(pb) + 20, 4242, &fd, &offset, &flag))
      << "just past the block";
  ASSERT_TRUE(tw::dos::FindGiftFor(static_cast<char*>(pb) + 1, 4242, &fd, &offset, &flag));
  EXPECT_EQ(offset, 1u);
  EXPECT_EQ(flag, ULONG{PAG_WRITE});

  // An offset from the sender that leaves the block is refused: the
  // receiver would read memory that is not the block.
  for (uint64_t bad : {uint64_t{20}, uint64_t{4096}, ~uint64_t{0}}) {
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(tw::dos::AdoptGivenMemory(copy, flag, bad), nullptr) << bad;
  }

  // The receiver's view: its own address, the same bytes, freed on its own.
  PVOID got = tw::dos::AdoptGivenMemory(fd, flag, 19);
  ASSERT_NE(got, nullptr);
  EXPECT_NE(got, pb);
  EXPECT_STREQ(static_cast<char*>(got), "\"C:\\song.mp3");
  EXPECT_EQ(DosFreeMem(pb), NO_ERROR);
  EXPECT_STREQ(static_cast<char*>(got), "\"C:\\song.mp3");
  EXPECT_EQ(DosFreeMem(got), NO_ERROR);

  // Only shared memory made by the layer (fixed in size) is taken in.
  int pipes[2];
  ASSERT_EQ(pipe(pipes), 0);
  close(pipes[1]);
  EXPECT_EQ(tw::dos::AdoptGivenMemory(pipes[0], PAG_READ, 0), nullptr);
  int unsealed = memfd_create("unsealed", MFD_CLOEXEC);
  ASSERT_GE(unsealed, 0);
  ASSERT_EQ(ftruncate(unsealed, 64), 0);
  EXPECT_EQ(tw::dos::AdoptGivenMemory(unsealed, PAG_READ, 0), nullptr);

  // Giving needs a giveable block of this process.
  PVOID named = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&named, kName, 16, PAG_COMMIT | PAG_WRITE), NO_ERROR);
  EXPECT_EQ(DosGiveSharedMem(named, 4242, PAG_READ), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosGiveSharedMem(reinterpret_cast<PVOID>(0x1000), 4242, PAG_READ),
            ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosFreeMem(named), NO_ERROR);
}

}  // namespace
