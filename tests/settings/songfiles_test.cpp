// OpenFile, SaveTWL and LoadTWL with the real controller on a recording
// control window; the file dialog is answered through the layer's seam.
#include "settings/songfiles.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/tunewell.h"
#include "platform/core/backend.h"
#include "platform/core/filedlg.h"
#include "platform/dos/atomicfile.h"
#include "platform/dos/paths.h"
#include "platform/pmcrt.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/playlists.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "tests/support/recorder.h"
#include "tests/support/tempdir.h"

using twtest::Recorder;
using namespace std::string_literals;

namespace {

// Exercises song lists, playlists, folders and the open and save dialogs through the global queue
// at rootSong. The fixture makes a recording control window, empties the queue and answers file
// dialogs and message boxes from its own members. A test sets the answer, calls SaveTWL, OpenFile,
// LoadTWL or QueueFile, and compares the queue, the bytes on disk, the dialog requests and the
// boxes. Player threads are replaced by a counter, so no song is really played. Queue, options and
// player list are globals, so cases empty the queue with CMD_STOP and the tear-down resets the
// rest.
std::atomic<ULONG> g_cThreads{0};
// Stands in for the player thread. It frees the session record it is handed and only then counts,
// so a count seen by TearDown means that the record is already gone.
void CountStart(ULONG_PTR p) {
  FreeSessionStart(reinterpret_cast<SESSION_START*>(p));
  ++g_cThreads;
}

HWND hwndMain = 0;

class SongFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    pfnPlayerThread = CountStart;
    hwndMain = Recorder::Create(HWND_OBJECT, 8000);
    Recorder::Create(hwndMain, ID_INFOZONE, hwndMain);
    SetControlWindow(hwndMain);
    hwndQueView = 0;
    SetDefaultOptions();
    // The tests build on a stopped queue, which a single CMD_STOP empties.
    GenOptions.fAutoPlay = 0;
    HandleCmd(hwndMain, 0, CMD_STOP);
    HandleCmd(hwndMain, 0, CMD_STOP);  // stopped twice: the queue is emptied
    QUEUE_STATE s;
    QueryQueueState(&s);
    ulTicketBase = s.ulTicket;
    // Both answerers capture this fixture, so TearDown has to take them away before it is
    // destroyed. The answer is not used up: later dialogs get the same one until the test changes
    // it.
    tw::setFileDialogAnswerer([this](const tw::FileDialogRequest& r) {
      requests.push_back(r);
      return answer;
    });
    tw::setMessageBoxAnswerer([this](const tw::MessageBoxRequest& r) {
      boxes.push_back(r.caption + ": " + r.text);
      return ULONG(MBID_OK);
    });
  }
  void TearDown() override {
    tw::setFileDialogAnswerer({});
    tw::setMessageBoxAnswerer({});
    // Tests point this at players on their stack or in the fixture, which do not outlive the test.
    // It is let go here, not freed.
    PlayersInfo = nullptr;
    hwndQueView = 0;
    if (hINIFile) PrfCloseProfile(hINIFile);
    hINIFile = NULLHANDLE;
    SetDefaultOptions();
    // The DOS calls count drives from A: as 1, so 3 is C:.
    DosSetDefaultDisk(3);
    // Every player thread of this test has run.
    QUEUE_STATE s;
    QueryQueueState(&s);
    // The count runs on from test to test and is not set back, so it is held against the ticket as
    // a running total.
    EXPECT_TRUE(twtest::PumpUntil(pm.hab, [&] { return g_cThreads >= s.ulTicket; }));
  }

  // Drive("") names the temporary directory itself; tests add the closing backslash where they
  // expect one.
  std::string Drive(const std::string& name) { return tw::dos::HostToDrive(tmp.File(name)); }
  // The true marks the dialog as accepted. Tests write {false, ...} themselves for a cancelled
  // one.
  void Choose(std::vector<std::string> files) { answer = {true, std::move(files)}; }
  // File strings in the queue start with a quote mark and have no closing one, so expected values
  // are written as "\"C:\\1".
  static std::vector<std::string> Queue() {
    std::vector<std::string> v;
    for (LIST_DATA* p = rootSong; p; p = p->Next) v.emplace_back(p->pszFile);
    return v;
  }
  static void Add(const std::string& s) { HandleCmd(hwndMain, MPFROMP(s.c_str()), CMD_APPEND); }
  // Loads a song-list file holding exactly these bytes.
  void LoadBytes(const std::string& raw) {
    twtest::WriteFile(tmp.File("l.twl"), raw);
    LoadTWL(hwndMain, ("\"" + Drive("l.twl")).c_str(), 0);
  }

  twtest::Pm pm;
  twtest::TempDir tmp{true};
  ULONG ulTicketBase = 0;
  std::vector<tw::FileDialogRequest> requests;
  tw::FileDialogAnswer answer;
  std::vector<std::string> boxes;  // "caption: text" of every message box
};

// The full round trip: three songs are saved, the queue is emptied and the file is loaded again.
// The names include a blank and a letter outside ASCII.
TEST_F(SongFiles, SavedQueueIsCrLfLinesAndLoadsAsTheSameSongs) {
  const std::vector<std::string> songs = {"\"C:\\m\\one.mp3", "\"C:\\Mü sic\\two words.ogg",
                                          "\"D:\\three.wav"};
  for (const std::string& s : songs) Add(s);
  Choose({Drive("saved.twl")});
  SaveTWL(hwndMain, rootSong);

  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].fl, ULONG(FDS_CENTER | FDS_SAVEAS_DIALOG));
  EXPECT_EQ(requests[0].title, "Song List file to save...");
  EXPECT_EQ(requests[0].fileName, "UNNAMED.TWL");
  EXPECT_TRUE(requests[0].patterns.empty());
  EXPECT_EQ(requests[0].directory, Drive("") + "\\");  // the current directory as it is
  // The leading quote marks are not written. The last line has its line end too, and it needs it:
  // the loader leaves out a last line that is not ended.
  EXPECT_EQ(twtest::ReadFile(tmp.File("saved.twl")),
            "C:\\m\\one.mp3\r\nC:\\Mü sic\\two words.ogg\r\nD:\\three.wav\r\n");

  HandleCmd(hwndMain, 0, CMD_STOP);  // empties the stopped queue
  ASSERT_TRUE(Queue().empty());
  LoadTWL(hwndMain, ("\"" + Drive("saved.twl")).c_str(), 0);
  EXPECT_EQ(Queue(), songs);
}

// A line feed in a name would split its line, a Ctrl-Z end the list where it
// is read: such songs are left out, the user is told, the rest loads back.
TEST_F(SongFiles, SongsNoLineCanHoldAreLeftOutAndTold) {
  const std::string kept1 = "\"C:\\m\\one.mp3", kept2 = "\"C:\\m\\four.mp3";
  Add(kept1);
  Add("\"C:\\m\\two\nlines.mp3");
  Add("\"C:\\m\\three\x1A.mp3");
  Add(kept2);
  Choose({Drive("odd.twl")});
  SaveTWL(hwndMain, rootSong);
  EXPECT_EQ(twtest::ReadFile(tmp.File("odd.twl")), "C:\\m\\one.mp3\r\nC:\\m\\four.mp3\r\n");
  // One box for both songs, with their number in it, not one box per song.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "Tunewell: Warning!: 2 songs of the queue have a line break in their "
            "names\nand were left out of the song list\n" +
                Drive("odd.twl") + "\nA list saved as .m3u8 holds every song.");
  HandleCmd(hwndMain, 0, CMD_STOP);
  LoadTWL(hwndMain, ("\"" + Drive("odd.twl")).c_str(), 0);
  EXPECT_EQ(Queue(), (std::vector<std::string>{kept1, kept2}));
}

TEST_F(SongFiles, SavingCancelledWritesNothingAndImpossibleSaysWhy) {
  Add("\"C:\\m\\one.mp3");
  // The cancelled answer still names a file, so a save that looked at the names and not at the
  // flag would leave something to find.
  answer = {false, {Drive("no.twl")}};
  SaveTWL(hwndMain, rootSong);
  EXPECT_FALSE(std::filesystem::exists(tmp.File("no.twl")));
  EXPECT_TRUE(boxes.empty());

  Choose({Drive("no/such/dir.twl")});
  SaveTWL(hwndMain, rootSong);
  // The cancelled dialog and the accepted one were both asked for; only the second led to a box.
  EXPECT_EQ(requests.size(), 2u);
  ASSERT_EQ(boxes.size(), 1u);
  // The last line of the box is the system's own text for the error, here a directory that does
  // not exist.
  EXPECT_EQ(boxes[0], "Tunewell: Error!: The song list could not be saved:\n" +
                          Drive("no/such/dir.twl") + "\nNo such file or directory");
}

// A small filesystem of its own, full to the last byte, where the machine
// lets the test mount one; unmounted at the end.
class FullDisk {
 public:
  // Mounting needs rights the test may not have. A failure is only noted: the directory exists
  // either way and serves the case that needs no full disk.
  explicit FullDisk(const std::string& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_);
    fMounted_ =
        mount("tunewell-test", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
  }
  ~FullDisk() {
    // A detaching unmount succeeds even while something still uses the mount. The object is local
    // to the loop body of the test, so this runs before the fixture's temporary directory is
    // destroyed.
    if (fMounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return fMounted_; }
  // Fills what is left with one file.
  void Fill() {
    int fd = open((dir_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string block(512, 'f');
    // Blocks of 512 bytes go quickly until none fits; single bytes then use up what is left, so
    // that not even one more byte can be written.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, "f", 1) > 0) {
    }
    close(fd);
  }

 private:
  std::string dir_;
  bool fMounted_ = false;
};

// Saves a long queue over a short old list when there is no room. The old list must stay byte for
// byte, the user must be told why, and no half-written file may remain beside it.
TEST_F(SongFiles, SavingOnAFullDiskKeepsTheOldListAndSaysSo) {
  const std::string old = "C:\\old\\1.mp3\r\nC:\\old\\2.mp3\r\n";
  struct Case {
    const char* what;
    bool fRealDisk;  // a full tmpfs, or the layer's write fault
  } cases[] = {{"a full filesystem", true}, {"a write that fails", false}};
  for (const Case& c : cases) {
    FullDisk disk(tmp.File("small"));
    // Only the case that needs the real filesystem is left out. The simulated fault runs
    // everywhere, so the rule is tested on machines without the mount as well.
    if (c.fRealDisk && !disk.mounted()) {
      std::printf("no tmpfs can be mounted here: %s left out\n", c.what);
      continue;
    }
    const std::string list = tmp.File("small/list.twl");
    // Written before the disk is filled, while there is still room for it.
    twtest::WriteFile(list, old);
    HandleCmd(hwndMain, 0, CMD_STOP);
    // More than the old list and the room left on the small disk together.
    for (int i = 0; i < 2000; i++) Add("\"C:\\new\\song number " + std::to_string(i) + ".mp3");
    if (c.fRealDisk)
      disk.Fill();
    else
      tw::dos::SetReplaceFaultForTest(1000);
    boxes.clear();
    Choose({Drive("small/list.twl")});
    SaveTWL(hwndMain, rootSong);
    // The fault does not belong to the fixture, so it is taken back right after the save. Left on,
    // it would reach the saves of later cases and tests.
    tw::dos::SetReplaceFaultForTest(-1);

    EXPECT_EQ(twtest::ReadFile(list), old) << c.what;
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    // Both cases must give the same text: the simulated fault has to look like a disk that is
    // really full.
    EXPECT_EQ(boxes[0], "Tunewell: Error!: The song list could not be saved:\n" +
                            Drive("small/list.twl") + "\nNo space left on device")
        << c.what;
    // A replacement is first written under another name. This shows that it was removed after the
    // failure, as only the list and the filler may be there.
    for (const auto& e : std::filesystem::directory_iterator(tmp.File("small")))
      EXPECT_TRUE(e.path().filename() == "list.twl" || e.path().filename() == "filler")
          << c.what << ": " << e.path();
    HandleCmd(hwndMain, 0, CMD_STOP);
  }
}

// Saving through a symbolic link must change the file it points to and keep both the link and the
// file's permissions.
TEST_F(SongFiles, SavingReplacesTheListWholeThroughItsLink) {
  std::filesystem::create_directories(tmp.File("lists"));
  twtest::WriteFile(tmp.File("lists/real.twl"), "C:\\old.mp3\r\n");
  // The mode is set explicitly and compared at the end, so a replacement file that merely took a
  // default mode would show.
  chmod(tmp.File("lists/real.twl").c_str(), 0640);
  // The target is relative, so it has to be resolved from the directory of the link.
  std::filesystem::create_symlink("lists/real.twl", tmp.File("link.twl"));
  Add("\"C:\\new.mp3");
  Choose({Drive("link.twl")});
  SaveTWL(hwndMain, rootSong);
  EXPECT_TRUE(boxes.empty());
  // Renaming a new file over the chosen path itself would have replaced the link and left the real
  // list old.
  EXPECT_TRUE(std::filesystem::is_symlink(tmp.File("link.twl")));
  EXPECT_EQ(twtest::ReadFile(tmp.File("lists/real.twl")), "C:\\new.mp3\r\n");
  struct stat st;
  ASSERT_EQ(stat(tmp.File("lists/real.twl").c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The loader keeps what it has read up to the first line it cannot take and ignores everything
// behind it. With "C:\1", an entry that starts with two backslashes and "C:\3", only the first is
// queued, although the third would be valid alone.
TEST_F(SongFiles, ReadingStopsWhereTheListEnds) {
  const std::string long500 = "C:\\" + std::string(496, 'x') + ".mp3";  // 500 characters
  // Three characters for the drive and root plus the rest make exactly CCHMAXDRIVEPATH. The case
  // with one more "x" is over the limit on its first line, so nothing at all is queued.
  const std::string longest = "C:\\" + std::string(CCHMAXDRIVEPATH - 3, 'y');
  struct Case {
    const char* what;
    // A std::string, because some cases hold zero bytes, at which a plain C string would end. The
    // Ctrl-Z literal is split in two since the "C" after it would otherwise be read as another hex
    // digit.
    std::string raw;
    std::vector<std::string> queued;
  } cases[] = {
      {"empty line after the third",
       "C:\\1\r\nC:\\2\r\nC:\\3\r\n\r\nC:\\4\r\n",
       {"\"C:\\1", "\"C:\\2", "\"C:\\3"}},
      {"last line without a line end", "C:\\1\r\nC:\\2\r\nC:\\3", {"\"C:\\1", "\"C:\\2"}},
      {"Ctrl-Z ends the data",
       std::string("C:\\1\r\nC:\\2\r\n\x1A"
                   "C:\\3\r\n"),
       {"\"C:\\1", "\"C:\\2"}},
      {"a line not starting with a drive", "C:\\1\r\n\\\\host\\2\r\nC:\\3\r\n", {"\"C:\\1"}},
      {"LF line ends", "C:\\1\nC:\\2\n", {"\"C:\\1", "\"C:\\2"}},
      {"a line of 500 characters", long500 + "\r\nC:\\2\r\n", {"\"" + long500, "\"C:\\2"}},
      {"the longest path", longest + "\r\nC:\\2\r\n", {"\"" + longest, "\"C:\\2"}},
      {"longer than any path", longest + "x\r\nC:\\2\r\n", {}},
      // A zero byte names no file: the list ends there.
      {"lines starting with a zero byte", "\0:\\a\r\n\0:\\b\r\nC:\\3\r\n"s, {}},
      {"a zero byte inside a later line", "C:\\1\r\nC:\\x\0y\r\nC:\\3\r\n"s, {"\"C:\\1"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    LoadBytes(c.raw);
    EXPECT_EQ(Queue(), c.queued) << c.what;
    HandleCmd(hwndMain, 0, CMD_STOP);
  }
  // A list that does not exist leaves the queue as it was, here empty.
  LoadTWL(hwndMain, ("\"" + Drive("missing.twl")).c_str(), 0);
  EXPECT_TRUE(Queue().empty());
}

// Opening a FIFO for reading normally blocks until a writer comes, which would freeze the program.
// The loader has to turn away a FIFO, a directory and a device without a wait and without a
// message.
TEST_F(SongFiles, OnlyRegularFilesAreReadAndNothingWaits) {
  ASSERT_EQ(mkfifo(tmp.File("fifo.twl").c_str(), 0600), 0);
  std::filesystem::create_directories(tmp.File("dir.twl"));
  // Should the reader wait for a writer of the FIFO, one comes after a
  // while with an entry, so that the test ends either way.
  std::mutex mutex;
  std::condition_variable cv;
  bool fDone = false;
  std::thread writer([&] {
    std::unique_lock lock(mutex);
    // In the good case the flag ends this wait early and the thread writes nothing. Only when
    // three seconds pass does it go on as the rescuer.
    if (cv.wait_for(lock, std::chrono::seconds(3), [&] { return fDone; })) return;
    // Opening a FIFO for writing without blocking fails when nobody reads, so the helper cannot
    // get stuck itself.
    int fd = open(tmp.File("fifo.twl").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      (void)!write(fd, "C:\\fifo.mp3\r\n", 14);
      close(fd);
    }
  });
  auto start = std::chrono::steady_clock::now();
  LoadTWL(hwndMain, ("\"" + Drive("fifo.twl")).c_str(), 0);
  auto waited = std::chrono::steady_clock::now() - start;
  {
    // Set under the mutex, so the change cannot fall between the writer's check of the flag and
    // its going to sleep.
    std::lock_guard lock(mutex);
    fDone = true;
  }
  cv.notify_all();
  writer.join();
  // The limit lies below the writer's three seconds: a loader that was only freed by the writer
  // fails here.
  EXPECT_LT(waited, std::chrono::seconds(2));
  EXPECT_TRUE(Queue().empty());

  for (const char* name : {"dir.twl", "fifo.twl"}) {
    LoadTWL(hwndMain, ("\"" + Drive(name)).c_str(), 0);
    EXPECT_TRUE(Queue().empty()) << name;
  }
  // This device never reaches an end of file, so a loader that read it to the end would not
  // return.
  LoadTWL(hwndMain, "\"C:\\dev\\zero", 0);
  EXPECT_TRUE(Queue().empty());
  EXPECT_TRUE(boxes.empty());
}

// Whatever way a file string arrives, a song list gives its entries.
TEST_F(SongFiles, QueueFileLoadsSongListsAndQueuesSongs) {
  twtest::WriteFile(tmp.File("l.TWL"), "C:\\1\r\nC:\\2\r\n");
  // Songs go in before and after the list, so the result also shows that the entries land between
  // them, in the order of the file.
  QueueFile(hwndMain, "\"C:\\0.mp3", CMD_NEWSONG);
  QueueFile(hwndMain, ("\"" + Drive("l.TWL")).c_str(), CMD_NEWSONG);
  // Only the last extension decides: this is a song, although ".twl" occurs in its name.
  QueueFile(hwndMain, "\"C:\\3.twl.mp3", CMD_NEWSONG);
  EXPECT_EQ(Queue(),
            (std::vector<std::string>{"\"C:\\0.mp3", "\"C:\\1", "\"C:\\2", "\"C:\\3.twl.mp3"}));
  EXPECT_TRUE(isListFile("\"C:\\a.twl"));
  EXPECT_FALSE(isListFile("\"C:\\a.mp3"));
}

// The queue view's target row, or none.
LIST_DATA* g_pTarget = nullptr;

// With fNewAction 2 each entry goes directly under the target A, so the list ends up reversed: A 1
// B, then A 2 1 B, then A 3 2 1 B. With 1 the entries are appended in file order. Each case passes
// the command that says the opposite, to show that the option decides.
TEST_F(SongFiles, EntriesAreInsertedUnderInsertIntoQueueWhateverTheCommand) {
  Recorder::Reply(QVM_QUERYTARGET, [](HWND, MPARAM, MPARAM) { return MRFROMP(g_pTarget); });
  hwndQueView = Recorder::Create(HWND_OBJECT, 8100);
  twtest::WriteFile(tmp.File("l.TwL"), "C:\\1\r\nC:\\2\r\nC:\\3\r\n");
  struct Case {
    ULONG fNewAction;
    ULONG cmd;  // "Insert Song..." 2, "Append Song..." 3
    std::vector<std::string> queue;
  } cases[] = {
      {2, CMD_APPEND, {"\"C:\\A", "\"C:\\3", "\"C:\\2", "\"C:\\1", "\"C:\\B"}},
      {1, CMD_INSERT, {"\"C:\\A", "\"C:\\B", "\"C:\\1", "\"C:\\2", "\"C:\\3"}},
  };
  for (const Case& c : cases) {
    Add("\"C:\\A");
    Add("\"C:\\B");
    // Set again for each case, after the songs are added: emptying the queue discards the entry it
    // pointed to before.
    g_pTarget = rootSong;
    GenOptions.fNewAction = c.fNewAction;
    Choose({Drive("l.TwL")});  // any case of ".twl" is a song list
    OpenFile(hwndMain, c.cmd);
    EXPECT_EQ(Queue(), c.queue) << "fNewAction " << c.fNewAction;
    HandleCmd(hwndMain, 0, CMD_STOP);
  }
  Recorder::Reset();
}

TEST_F(SongFiles, FilterFlagsAndTitleOfTheOpenDialog) {
  PROG_DATA mp3{}, wav{}, none{};
  mp3.pszExtentions = const_cast<PSZ>("*.MP3;*.MP2;");
  wav.pszExtentions = const_cast<PSZ>("*.WAV;");
  // The player without extensions sits in the middle of the chain on purpose. It must add nothing
  // and must not end the walk, or "*.WAV" would be missing.
  mp3.next = &none;
  none.next = &wav;
  // A cancelled dialog is enough, since only the request is examined.
  answer = {false, {}};
  struct Case {
    PROG_DATA* players;
    ULONG fNewAction;
    // The flag values differ by 0x400, which is there when fNewAction is 1 or 2 and absent under
    // 0, where only one file may be chosen.
    ULONG fl;
    std::vector<std::string> patterns;
  } cases[] = {
      {nullptr, 1, 0x501 | FDS_FOLDER_OK, {"*.TWL", "*.M3U", "*.M3U8", "*.PLS"}},
      // "No Queuing": one file (or one folder)
      {&mp3,
       0,
       0x101 | FDS_FOLDER_OK,
       {"*.TWL", "*.M3U", "*.M3U8", "*.PLS", "*.MP3", "*.MP2", "*.WAV"}},
      {&mp3,
       2,
       0x501 | FDS_FOLDER_OK,
       {"*.TWL", "*.M3U", "*.M3U8", "*.PLS", "*.MP3", "*.MP2", "*.WAV"}},
  };
  for (const Case& c : cases) {
    requests.clear();
    PlayersInfo = c.players;
    GenOptions.fNewAction = c.fNewAction;
    OpenFile(hwndMain, 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].fl, c.fl);
    EXPECT_EQ(requests[0].title, "Select a song");
    EXPECT_EQ(requests[0].patterns, c.patterns);
    EXPECT_EQ(requests[0].fileName, "");
  }

  // Longer than the dialog's field: still every pattern.
  std::vector<PROG_DATA> many(40);
  std::vector<std::string> want = {"*.TWL", "*.M3U", "*.M3U8", "*.PLS"};
  std::vector<std::string> exts;
  for (size_t i = 0; i < many.size(); i++) {
    exts.push_back("*.E" + std::to_string(i) + ";*.F" + std::to_string(i) + ";");
    want.push_back("*.E" + std::to_string(i));
    want.push_back("*.F" + std::to_string(i));
  }
  // A second loop, because pointers into exts may only be taken once it has stopped growing.
  // Growth moves the strings, and a short string keeps its characters inside the object, so
  // earlier pointers would dangle.
  for (size_t i = 0; i < many.size(); i++) {
    many[i].pszExtentions = exts[i].data();
    many[i].next = i + 1 < many.size() ? &many[i + 1] : nullptr;
  }
  requests.clear();
  PlayersInfo = many.data();
  OpenFile(hwndMain, 0);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].patterns, want);
}

// With fNewAction 1 both chosen files are queued. With 0 the second one is dropped, even if the
// dialog returned two.
TEST_F(SongFiles, ChosenSongsAreQueuedWithTheCommandAndOnlyOneUnderNoQueuing) {
  const std::string longName = Drive("") + "\\" + std::string(300, 'n') + ".mp3";
  struct Case {
    ULONG fNewAction;
    std::vector<std::string> chosen;
    std::vector<std::string> queue;
  } cases[] = {
      {1, {"C:\\a\\1.mp3", "C:\\b\\2.mp3"}, {"\"C:\\a\\1.mp3", "\"C:\\b\\2.mp3"}},
      {0, {"C:\\a\\1.mp3", "C:\\b\\2.mp3"}, {"\"C:\\a\\1.mp3"}},
      {0, {longName}, {"\"" + longName}},  // too long for szFullFile, not lost
  };
  for (const Case& c : cases) {
    GenOptions.fNewAction = c.fNewAction;
    Choose(c.chosen);
    OpenFile(hwndMain, CMD_APPEND);
    EXPECT_EQ(Queue(), c.queue) << c.chosen.front();
    HandleCmd(hwndMain, 0, CMD_STOP);
  }
  // The last case chose a file in the temporary directory, so that directory is now the default
  // path, although the file's name was too long for the buffer.
  EXPECT_EQ(std::string(GenOptions.pszDefaultPath), Drive("") + "\\");
}

// Follows the default path through three dialogs: one accepted, one cancelled, and one after the
// profile has been closed and loaded again.
TEST_F(SongFiles, DirectoryIsRememberedAlsoAfterARestart) {
  std::filesystem::create_directories(tmp.File("MUSIC/ROCK"));
  LoadINI(NULLHANDLE);
  const std::string rock = Drive("MUSIC") + "\\ROCK\\";
  Choose({rock + "Song.mp3"});
  OpenFile(hwndMain, 0);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].directory, "C:\\");  // the default path
  EXPECT_EQ(std::string(GenOptions.pszDefaultPath), rock);

  // A cancelled dialog changes nothing.
  answer = {false, {}};
  // Changed in memory only. If the cancelled dialog wrote the profile, this value and not ROCK
  // would come back from the reload below.
  SetOptionString(&GenOptions.pszDefaultPath, "C:\\");
  OpenFile(hwndMain, 0);
  EXPECT_STREQ(GenOptions.pszDefaultPath, "C:\\");

  // The profile was written at once: a new start begins in ROCK.
  DosSetCurrentDir(tmp.path().c_str());
  PrfCloseProfile(hINIFile);
  hINIFile = NULLHANDLE;
  // Wipes the path held in memory, so what is found after LoadINI can only come from the file.
  SetDefaultOptions();
  LoadINI(NULLHANDLE);
  EXPECT_EQ(std::string(GenOptions.pszDefaultPath), rock);
  OpenFile(hwndMain, 0);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].directory, rock);
  // The dialog after the reload was still answered as cancelled, so the one song is from the first
  // dialog.
  EXPECT_EQ(Queue(), std::vector<std::string>{"\"" + rock + "Song.mp3"});
}

// When no dialog can be shown, WinFileDlg returns 0, for a null structure as well, and OpenFile
// has to take that as nothing chosen.
TEST_F(SongFiles, NoDialogNoSongs) {
  tw::setFileDialogAnswerer({});  // the null backend cannot show one
  FILEDLG fdg{};
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, hwndMain, &fdg), 0u);
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, hwndMain, nullptr), 0u);
  OpenFile(hwndMain, 0);
  EXPECT_TRUE(Queue().empty());
  EXPECT_FALSE(WinFreeFileDlgList(nullptr));
  PSZ apsz[2] = {nullptr, nullptr};
  EXPECT_FALSE(WinFreeFileDlgList(reinterpret_cast<PAPSZ>(apsz)));  // not one of ours
}

// ---- Playlists of other players and folders ----

class Playlists : public SongFiles {
 protected:
  // The base set-up runs first, as it prepares the window, the options and the answerers. The
  // player strings are literals and must not be freed; the base tear-down only clears the
  // PlayersInfo pointer.
  void SetUp() override {
    SongFiles::SetUp();
    player.pszPlayer = const_cast<PSZ>("play");
    player.pszExtentions = const_cast<PSZ>("*.MP3;*.OGG;");
    PlayersInfo = &player;
  }
  // The file string of a host path.
  std::string Song(const std::string& host) { return "\"" + tw::dos::HostToDrive(host); }
  // Hands a file, list or folder of the temporary directory to QueueFile, which decides by itself
  // what it is.
  void Drop(const std::string& name) { QueueFile(hwndMain, ("\"" + Drive(name)).c_str(), 0); }

  PROG_DATA player{};
};

// Relative entries start from the directory of the list, so "../four.mp3" in lists names a file
// one level up. File URIs are unescaped: %C3%BC becomes ü and %3B a semicolon. "Live:1999.mp3" is
// a plain name despite its colon. Unlike in a TWL file, empty lines do not end the list and a last
// line without a line end counts.
TEST_F(Playlists, ExtendedM3UWithEveryKindOfEntry) {
  std::filesystem::create_directories(tmp.File("lists/sub"));
  const std::string dir = tmp.File("lists");
  twtest::WriteFile(tmp.File("lists/mix.m3u8"),
                    "\xEF\xBB\xBF#EXTM3U\r\n"
                    "#EXTINF:123,Artist - Title\r\n"
                    "one.mp3\r\n"
                    "\r\n"
                    "# a comment\r\n"
                    "sub/two words.mp3\r\n"
                    "sub\\three.ogg\r\n"
                    "../four.mp3\r\n" +
                        tmp.File("five ü.mp3") +
                        "\r\n"
                        "file://" +
                        tmp.File("six%20%C3%BC%3B.mp3") +
                        "\r\n"
                        "file://localhost" +
                        tmp.File("seven.mp3") +
                        "\r\n"
                        "http://radio.example/stream.mp3\r\n"
                        "file://otherhost/x.mp3\r\n"
                        "smb://host/share/y.mp3\r\n"
                        "C:\\drive\\form.mp3\r\n"
                        "Live:1999.mp3\r\n"
                        "  last.mp3  ");  // no line end, blanks around
  Drop("lists/mix.m3u8");
  EXPECT_EQ(Queue(),
            (std::vector<std::string>{Song(dir + "/one.mp3"), Song(dir + "/sub/two words.mp3"),
                                      Song(dir + "/sub/three.ogg"), Song(tmp.File("four.mp3")),
                                      Song(tmp.File("five ü.mp3")), Song(tmp.File("six ü;.mp3")),
                                      Song(tmp.File("seven.mp3")), "\"C:\\drive\\form.mp3",
                                      Song(dir + "/Live:1999.mp3"), Song(dir + "/last.mp3")}));
  // The three entries that name no local file, told once.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Tunewell: Warning!: 3 entries of the playlist\n" + Drive("lists/mix.m3u8") +
                          "\nname no local file and were left out.");
}

// A lone byte E9 is not valid UTF-8, so the whole .m3u is read as Latin-1 and E9 becomes é, FC
// becomes ü. Under .m3u8 the same byte is kept as it is, since a file name may hold bytes that are
// not valid text.
TEST_F(Playlists, M3UIsUtf8WhenValidElseLatin1) {
  struct Case {
    const char* name;
    std::string raw;
    std::string song;
  } cases[] = {
      {"latin1.m3u", "caf\xE9 \xFC.mp3\n", "café ü.mp3"},
      {"utf8.m3u", "café ü.mp3\n", "café ü.mp3"},
      {"bytes.m3u8", "caf\xE9.mp3\n", "caf\xE9.mp3"},  // M3U8 is UTF-8 by name
  };
  for (const Case& c : cases) {
    twtest::WriteFile(tmp.File(c.name), c.raw);
    Drop(c.name);
    EXPECT_EQ(Queue(), std::vector<std::string>{Song(tmp.File(c.song))}) << c.name;
    HandleCmd(hwndMain, 0, CMD_STOP);
  }
  EXPECT_TRUE(boxes.empty());
}

// Entries are sorted by the value of their number, so 10 follows 3, and keys match in any case and
// with blanks around the equals sign. Of the numbers 1, 2, 3 and 10, the first is a web address
// and is left out and counted. File1 under [other] does not belong to the playlist.
TEST_F(Playlists, PlsEntriesInNumberOrder) {
  twtest::WriteFile(tmp.File("radio.PLS"),
                    "[other]\nFile1=wrong.mp3\n"
                    "[playlist]\r\n"
                    "NumberOfEntries=5\r\n"
                    "File10=ten.mp3\r\n"
                    "Title10=Ten\r\n"
                    "file2 = two.mp3\r\n"
                    "File1=http://radio.example/live\r\n"
                    "File3=" +
                        tmp.File("three.mp3") +
                        "\r\n"
                        "File2=again.mp3\r\n"  // a number given twice: the first counts
                        "Version=2\r\n");
  Drop("radio.PLS");
  EXPECT_EQ(Queue(),
            (std::vector<std::string>{Song(tmp.File("two.mp3")), Song(tmp.File("three.mp3")),
                                      Song(tmp.File("ten.mp3"))}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Tunewell: Warning!: 1 entry of the playlist\n" + Drive("radio.PLS") +
                          "\nnames no local file and was left out.");
}

TEST_F(Playlists, SavedAsM3U8AndReadBack) {
  const std::vector<std::string> songs = {Song(tmp.File("a b.mp3")), Song(tmp.File("ü/c;d.ogg")),
                                          "\"C:\\abs\\e.mp3"};
  for (const std::string& s : songs) Add(s);
  Choose({Drive("saved.M3U8")});
  SaveTWL(hwndMain, rootSong);
  EXPECT_TRUE(boxes.empty());
  // Host paths are written here, not drive paths: "C:\abs\e.mp3" becomes "/abs/e.mp3". Lines end
  // in a plain line feed, and the upper-case extension still selects this format.
  EXPECT_EQ(twtest::ReadFile(tmp.File("saved.M3U8")),
            "#EXTM3U\n" + tmp.File("a b.mp3") + "\n" + tmp.File("ü/c;d.ogg") + "\n/abs/e.mp3\n");
  HandleCmd(hwndMain, 0, CMD_STOP);
  Drop("saved.M3U8");
  EXPECT_EQ(Queue(), songs);

  // Replaced whole, as a song list is: a failed write keeps the old file.
  tw::dos::SetReplaceFaultForTest(10);
  // Saves the same queue to the same file again, since the earlier answer still holds. The box
  // shows that this save failed.
  SaveTWL(hwndMain, rootSong);
  tw::dos::SetReplaceFaultForTest(-1);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(twtest::ReadFile(tmp.File("saved.M3U8")).substr(0, 8), "#EXTM3U\n");
  // Adds up the whole file: 8 bytes for the header line, each path with its line feed, and 11 for
  // "/abs/e.mp3" with its own. A file cut short by the failed write would be smaller.
  EXPECT_EQ(twtest::ReadFile(tmp.File("saved.M3U8")).size(),
            8 + tmp.File("a b.mp3").size() + 1 + tmp.File("ü/c;d.ogg").size() + 1 + 11);
}

// Names a plain line would not give back go as file URIs and come back whole.
TEST_F(Playlists, NamesWithLineBreaksOrEndBlanksSurviveM3U8) {
  // A long path in letters that each escape to six characters: its URI is
  // far longer than the path.
  std::string strDeep;
  for (int i = 0; i < 12; i++) strDeep += "/" + std::string(100 * 2, 'x');
  for (size_t i = 1; i < strDeep.size(); i += 2)
    if (strDeep[i] != '/') strDeep.replace(i, 2, "\xC3\xA9");  // é
  const std::vector<std::string> songs = {
      Song(tmp.File("two\nlines.mp3")), Song(tmp.File("blank at the end.mp3 ")),
      Song(tmp.File("cr\r.mp3")), Song(tmp.File("plain #1.mp3")),
      Song(tmp.File(strDeep.substr(1) + "/new\nline.mp3"))};
  for (const std::string& s : songs) Add(s);
  Choose({Drive("odd.m3u8")});
  SaveTWL(hwndMain, rootSong);
  EXPECT_TRUE(boxes.empty());
  const std::string text = twtest::ReadFile(tmp.File("odd.m3u8"));
  // The line feed is escaped as %0A, so the entry stays on one line.
  EXPECT_NE(text.find("file://" + tmp.File("two%0Alines.mp3") + "\n"), std::string::npos) << text;
  // A "#" inside a name needs no escape: the line begins with the path's slash, so it is not taken
  // for a comment.
  EXPECT_NE(text.find("\n" + tmp.File("plain #1.mp3") + "\n"), std::string::npos) << text;
  HandleCmd(hwndMain, 0, CMD_STOP);
  Drop("odd.m3u8");
  EXPECT_EQ(Queue(), songs);
  EXPECT_TRUE(boxes.empty());
}

// Builds a tree with traps for the folder walk: links that lead back up, out of the tree or to a
// directory already visited, hidden names, files no player takes and a pipe.
TEST_F(Playlists, FolderQueuesItsSongsInNaturalOrder) {
  namespace fs = std::filesystem;
  const std::string top = tmp.File("Music");
  fs::create_directories(top + "/Album 10");
  fs::create_directories(top + "/Album 9/CD2");
  fs::create_directories(top + "/.hidden");
  fs::create_directories(tmp.File("outside"));
  for (const char* f : {"Album 10/track 2.mp3", "Album 10/track 10.mp3", "Album 10/Track 1.MP3",
                        "Album 9/b.ogg", "Album 9/cover.jpg", "Album 9/CD2/01.mp3",
                        "Album 9/.secret.mp3", ".hidden/x.mp3", "loose.mp3", "notes.txt"})
    twtest::WriteFile(top + "/" + f, "");
  twtest::WriteFile(tmp.File("outside/far.mp3"), "");
  fs::create_directory_symlink(top, top + "/Album 9/loop");         // back up the tree
  fs::create_directory_symlink(tmp.File("outside"), top + "/out");  // out of the tree
  fs::create_symlink(top + "/loose.mp3", top + "/link.mp3");        // a file inside
  fs::create_directory_symlink("Album 10", top + "/same");          // a directory seen already
  // The pipe's name fits a player's pattern, so only its file type can keep it out of the queue.
  ASSERT_EQ(mkfifo((top + "/pipe.mp3").c_str(), 0600), 0);

  Drop("Music");
  // Album 9 comes before Album 10 by value, b.ogg before CD2 with case ignored, and tracks run 1,
  // 2, 10. The link to loose.mp3 is queued beside the file itself, while the songs of Album 10
  // appear once in spite of the second link to it.
  EXPECT_EQ(Queue(), (std::vector<std::string>{
                         Song(top + "/Album 9/b.ogg"), Song(top + "/Album 9/CD2/01.mp3"),
                         Song(top + "/Album 10/Track 1.MP3"), Song(top + "/Album 10/track 2.mp3"),
                         Song(top + "/Album 10/track 10.mp3"), Song(top + "/link.mp3"),
                         Song(top + "/loose.mp3")}));
  EXPECT_TRUE(boxes.empty());
}

// Runs of digits compare by value and letters without regard to case. "x9" is below "x010" because
// 9 is less than 10. "x010" and "x10" have equal values, and the one with the leading zero goes
// first, so different names do not count as equal. The last pair has 20 and 21 digits, more than a
// 64-bit number can hold.
TEST(NaturalCompare, NumbersByValueLettersInAnyCase) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"track 2", "track 10", -1},
      {"Track 1", "track 2", -1},
      {"a", "B", -1},
      {"x9", "x010", -1},
      {"x010", "x10", -1},
      {"a1b2", "a1b10", -1},
      {"abc", "abcd", -1},
      {"same", "same", 0},
      {"2", "10", -1},
      {"99999999999999999999", "100000000000000000000", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NaturalCompare(c.a, c.b), c.want) << c.a << " / " << c.b;
    // Swapping the arguments must flip the sign exactly, which a sort needs for a consistent
    // order.
    EXPECT_EQ(NaturalCompare(c.b, c.a), -c.want) << c.b << " / " << c.a;
  }
}

}  // namespace
