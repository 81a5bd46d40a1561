// The drive namespace, the current drive and directory, DosSearchPath and
// DosDelete, on real files in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/dos/paths.h"
#include "platform/os2.h"
#include "tests/support/tempdir.h"

using tw::dos::DriveToHost;
using tw::dos::HostToDrive;

namespace {

// Checks how drive names map to host paths and back, and how the Dos calls for directories,
// searching and deletion behave on that mapping. C: stands for the host's root, while the fixture
// maps D: to the directory d in its temporary tree; E: stays unmapped for the failure cases. The
// current drive, each drive's directory and the process's working directory are shared state, so
// the order of calls within a test matters. Cwd shows the host's side of that state and CurDir the
// drive side.
std::string Cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// Disk 0 means the current drive, 1 is A:, 3 is C:. The result has neither drive nor leading
// backslash, so a root gives an empty string; "?" marks a failure and can't be confused with it.
std::string CurDir(ULONG disk = 0) {
  char buf[300];
  ULONG cb = sizeof buf;
  return DosQueryCurrentDir(disk, reinterpret_cast<PBYTE>(buf), &cb) == NO_ERROR ? buf : "?";
}

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tmp.File("d/sub"));
    tw::dos::SetDriveRoot('D', tmp.File("d"));
  }
  void TearDown() override {
    // The default drive outlives the fixture, so a test that chose D: or E: must not leave it to
    // the next one.
    DosSetDefaultDisk(3);
    tw::dos::SetDriveRoot('D', "");
  }
  twtest::TempDir tmp{true};  // works in tmp, and goes back afterwards
};

// Names are resolved without the files having to exist. Surplus ".." steps stop at the drive's
// root, so "d:\..\.." gives the mapped directory and not its parent. An unmapped letter is "not
// ready", whereas a character that is no letter is an invalid drive.
TEST_F(Paths, DriveFormToHost) {
  struct Case {
    const char* drive;
    APIRET rc;
    std::string host;
  } cases[] = {
      {"C:\\home\\ann\\Music\\Song.mp3", NO_ERROR, "/home/ann/Music/Song.mp3"},
      {"c:/a/./b/../c", NO_ERROR, "/a/c"},
      {"C:\\..\\..\\x", NO_ERROR, "/x"},
      {"C:\\", NO_ERROR, "/"},
      {"C:", NO_ERROR, tmp.path()},
      {"\\abs\\x", NO_ERROR, "/abs/x"},
      {"rel\\y", NO_ERROR, tmp.path() + "/rel/y"},
      {"C:rel", NO_ERROR, tmp.path() + "/rel"},
      {"C:\\Mü sic\\a b;$(x).mp3", NO_ERROR, "/Mü sic/a b;$(x).mp3"},
      {"D:\\sub\\s.ogg", NO_ERROR, tmp.File("d/sub/s.ogg")},
      {"d:\\..\\..", NO_ERROR, tmp.File("d")},
      {"E:\\x", ERROR_NOT_READY, ""},
      {"1:\\x", ERROR_INVALID_DRIVE, ""},
  };
  for (const auto& c : cases) {
    std::string host;
    EXPECT_EQ(DriveToHost(c.drive, &host), c.rc) << c.drive;
    if (c.rc == NO_ERROR) {
      EXPECT_EQ(host, c.host) << c.drive;
    }
  }
}

TEST_F(Paths, HostToDriveForm) {
  EXPECT_EQ(HostToDrive("/home/ann/Song.mp3"), "C:\\home\\ann\\Song.mp3");
  EXPECT_EQ(HostToDrive("/"), "C:\\");
  EXPECT_EQ(HostToDrive("//a//b/"), "C:\\a\\b");
  // A relative host name is completed from the working directory, here the temporary one.
  EXPECT_EQ(HostToDrive("rel/x.mp3"), HostToDrive(tmp.path()) + "\\rel\\x.mp3");
  // A mapped drive takes what lies under its root.
  EXPECT_EQ(HostToDrive(tmp.File("d/sub/a.mp3")), "D:\\sub\\a.mp3");
  EXPECT_EQ(HostToDrive(tmp.File("d")), "D:\\");
  EXPECT_EQ(HostToDrive(tmp.File("dd")).substr(0, 3), "C:\\");  // a prefix is not a parent
  std::string host;
  // Quotes, spaces and non-ASCII letters must survive the way to drive form and back unchanged.
  ASSERT_EQ(DriveToHost(HostToDrive("/x/Grüße \"q\".flac"), &host), NO_ERROR);
  EXPECT_EQ(host, "/x/Grüße \"q\".flac");
}

TEST_F(Paths, CurrentDirectoryFollowsTheProcess) {
  std::string tmpDrive = HostToDrive(tmp.path());
  // Dropping three characters removes "C:\", the part that the query leaves out.
  EXPECT_EQ(CurDir(), tmpDrive.substr(3));
  EXPECT_EQ(DosSetCurrentDir("d\\sub"), NO_ERROR);
  EXPECT_EQ(Cwd(), tmp.File("d/sub"));
  EXPECT_EQ(DosSetCurrentDir(".."), NO_ERROR);
  EXPECT_EQ(Cwd(), tmp.File("d"));
  EXPECT_EQ(DosSetCurrentDir((tmpDrive + "\\d\\sub").c_str()), NO_ERROR);
  EXPECT_EQ(Cwd(), tmp.File("d/sub"));
  EXPECT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
  EXPECT_EQ(Cwd(), "/");
  EXPECT_EQ(CurDir(), "");

  // Failures leave the directory where it was.
  twtest::WriteFile(tmp.File("file"), "x");
  // An empty name, a missing directory and a regular file all count as "path not found"; only the
  // unmapped drive is "not ready".
  const std::string bad[] = {"", "C:\\no\\such\\dir", tmpDrive + "\\file", "E:\\x"};
  for (const auto& what : bad) {
    APIRET rc = DosSetCurrentDir(what.c_str());
    EXPECT_EQ(rc, what == "E:\\x" ? ERROR_NOT_READY : ERROR_PATH_NOT_FOUND) << what;
    EXPECT_EQ(Cwd(), "/") << what;
  }
}

// Working in a directory longer than the host's path limit: relative names
// fail, and nothing takes "/" for the current directory (a profile opened by
// a relative path would be read and written at the root).
TEST_F(Paths, WorkingDirectoryBeyondThePathLimitFailsClearly) {
  // Each level adds 201 bytes, and one component of 200 stays below the usual limit of 255 for a
  // name. With a PATH_MAX of 4096 the loop ends at depth 22, which is 4422 bytes. It descends by
  // relative steps because the full path would be too long to pass.
  const std::string step(200, 'd');
  size_t depth = 0;
  for (; depth * (step.size() + 1) <= PATH_MAX + 200; ++depth) {
    ASSERT_EQ(mkdir(step.c_str(), 0700), 0);
    ASSERT_EQ(chdir(step.c_str()), 0);
  }
  char buf[PATH_MAX];
  // The rest of the test means nothing unless the host itself can't name the working directory.
  ASSERT_EQ(getcwd(buf, sizeof buf), nullptr) << "the directory is within the limit";

  std::string host;
  EXPECT_EQ(DriveToHost("Tunewell.INI", &host), ERROR_FILENAME_EXCED_RANGE) << host;
  EXPECT_EQ(HostToDrive("song.mp3"), "");
  char dir[300];
  ULONG cb = sizeof dir;
  EXPECT_EQ(DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(dir), &cb), ERROR_FILENAME_EXCED_RANGE);
  // The leading ".\" ties the name to the working directory, which can't be resolved here, so no
  // profile is opened.
  EXPECT_EQ(PrfOpenProfile(0, ".\\Tunewell.INI"), NULLHANDLE);
  // The bare name is the user's profile, in the configuration directory.
  HINI hini = PrfOpenProfile(0, "Tunewell.INI");
  EXPECT_NE(hini, NULLHANDLE);
  EXPECT_TRUE(PrfWriteProfileString(hini, "App", "Key", "v"));
  PrfCloseProfile(hini);
  EXPECT_TRUE(std::filesystem::exists(tmp.File("config/tunewell/Tunewell.INI")));
  EXPECT_FALSE(std::filesystem::exists("/Tunewell.INI"));
  // Absolute names still work.
  EXPECT_EQ(DriveToHost("C:\\x", &host), NO_ERROR);
  EXPECT_EQ(host, "/x");

  // Climbs back by single relative steps, since the deep directory has no usable absolute name.
  for (size_t i = 0; i < depth; ++i) ASSERT_EQ(chdir(".."), 0);
}

TEST_F(Paths, DrivesKeepTheirOwnDirectories) {
  ASSERT_EQ(DosSetCurrentDir(HostToDrive(tmp.path()).c_str()), NO_ERROR);
  // Setting D:'s directory while C: is current only remembers it.
  EXPECT_EQ(DosSetCurrentDir("D:\\sub"), NO_ERROR);
  EXPECT_EQ(Cwd(), tmp.path());
  EXPECT_EQ(CurDir(4), "sub");

  // Choosing a drive moves the process into the directory remembered for it, so relative names
  // then resolve there.
  EXPECT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  EXPECT_EQ(Cwd(), tmp.File("d/sub"));
  ULONG disk = 0, logical = 0;
  EXPECT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
  EXPECT_EQ(disk, 4u);
  // One bit per mapped drive, with A: as bit 0: C: gives 4 and D: gives 8, together 12.
  EXPECT_EQ(logical, (1u << 2) | (1u << 3));
  std::string host;
  EXPECT_EQ(DriveToHost("x.mp3", &host), NO_ERROR);
  EXPECT_EQ(host, tmp.File("d/sub/x.mp3"));

  EXPECT_EQ(DosSetDefaultDisk(3), NO_ERROR);
  EXPECT_EQ(Cwd(), tmp.path());

  // A drive without mapping can be chosen, but nothing on it can be reached.
  EXPECT_EQ(DosSetDefaultDisk(5), NO_ERROR);
  EXPECT_EQ(DosSetCurrentDir("\\x"), ERROR_NOT_READY);
  EXPECT_EQ(DosQueryCurrentDisk(&disk, nullptr), NO_ERROR);
  EXPECT_EQ(disk, 5u);
  // With unmapped E: chosen, the process stays in the directory it had on C:.
  EXPECT_EQ(Cwd(), tmp.path());
  EXPECT_EQ(DosSetDefaultDisk(0), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosSetDefaultDisk(27), ERROR_INVALID_DRIVE);
}

// "sub" needs four bytes with its terminator. The failed call stores that size in cb, so the
// second call succeeds with the same variable.
TEST_F(Paths, QueryCurrentDirBufferTooSmall) {
  ASSERT_EQ(DosSetCurrentDir("D:\\sub"), NO_ERROR);
  char buf[4];
  ULONG cb = 3;
  EXPECT_EQ(DosQueryCurrentDir(4, reinterpret_cast<PBYTE>(buf), &cb), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(cb, 4u);
  EXPECT_EQ(DosQueryCurrentDir(4, reinterpret_cast<PBYTE>(buf), &cb), NO_ERROR);
  EXPECT_STREQ(buf, "sub");
}

TEST_F(Paths, SearchPath) {
  twtest::WriteFile(tmp.File("d/sub/song.mp3"), "s");
  twtest::WriteFile(tmp.File("d/song.mp3"), "d");
  std::filesystem::create_directories(tmp.File("d/sub/dir.mp3"));
  ASSERT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
  char found[200];
  // Emptying the buffer first keeps an earlier hit from passing as the result of a later search.
  auto search = [&](ULONG flag, const char* list, const char* name, ULONG cb = 199) {
    found[0] = 0;
    return DosSearchPath(flag, list, name, reinterpret_cast<PBYTE>(found), cb);
  };
  EXPECT_EQ(search(SEARCH_CUR_DIRECTORY, "D:\\sub\\", "song.mp3"), NO_ERROR);
  EXPECT_STREQ(found, "D:\\sub\\song.mp3");
  // Empty list entries and missing directories are passed over until one holds the file.
  EXPECT_EQ(search(0, ";;D:\\nothere;D:\\sub", "song.mp3"), NO_ERROR);
  EXPECT_STREQ(found, "D:\\sub\\song.mp3");
  EXPECT_EQ(search(0, "D:\\sub", "missing.mp3"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(search(0, "D:\\sub", "dir.mp3"), ERROR_FILE_NOT_FOUND);  // directories are not files
  // The full name has 15 characters and needs 16 bytes, so 10 are too few although the file
  // exists.
  EXPECT_EQ(search(0, "D:\\sub", "song.mp3", 10), ERROR_BUFFER_OVERFLOW);
  // An unmapped drive in the list counts as a place without the file, not as an error of its own.
  EXPECT_EQ(search(0, "E:\\sub", "song.mp3"), ERROR_FILE_NOT_FOUND);

  // The current directory is looked at first, and only when asked for.
  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  EXPECT_EQ(search(SEARCH_CUR_DIRECTORY, "D:\\sub\\", "song.mp3"), NO_ERROR);
  EXPECT_STREQ(found, "D:\\song.mp3");
  EXPECT_EQ(search(0, "D:\\sub\\", "song.mp3"), NO_ERROR);
  EXPECT_STREQ(found, "D:\\sub\\song.mp3");
}

TEST_F(Paths, Delete) {
  twtest::WriteFile(tmp.File("d/gone.mp3"), "x");
  twtest::WriteFile(tmp.File("d/sub/kept.mp3"), "x");
  std::filesystem::create_directories(tmp.File("d/ro"));
  twtest::WriteFile(tmp.File("d/ro/locked.mp3"), "x");
  // Deleting a file needs write permission on its directory, not on the file. Root bypasses that
  // check, so the expected code depends on the effective user.
  chmod(tmp.File("d/ro").c_str(), 0555);
  struct Case {
    const char* file;
    APIRET rc;
  } cases[] = {
      {"D:\\gone.mp3", NO_ERROR},
      {"D:\\gone.mp3", ERROR_FILE_NOT_FOUND},
      {"D:\\sub", ERROR_ACCESS_DENIED},
      {"D:\\ro\\locked.mp3", geteuid() == 0 ? APIRET{NO_ERROR} : APIRET{ERROR_ACCESS_DENIED}},
      {"E:\\x.mp3", ERROR_NOT_READY},
      {"", ERROR_INVALID_PARAMETER},
  };
  // Order matters: the first entry deletes gone.mp3, and the second must then find it missing.
  for (const auto& c : cases) EXPECT_EQ(DosDelete(c.file), c.rc) << c.file;
  EXPECT_FALSE(std::filesystem::exists(tmp.File("d/gone.mp3")));
  EXPECT_TRUE(std::filesystem::exists(tmp.File("d/sub/kept.mp3")));
  // Without write permission restored, an ordinary user could not remove locked.mp3, nor therefore
  // its directory.
  chmod(tmp.File("d/ro").c_str(), 0755);
}

}  // namespace
