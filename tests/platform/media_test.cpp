// The desktop media controls without a bus: requests of the desktop become
// the program's messages, changes of the state reach the bus as the right
// properties, and file URIs convert both ways.
#include "platform/core/media.h"

#include <filesystem>
#include <fstream>

#include "platform/dos/paths.h"
#include "tests/support/recorder.h"
#include "tests/support/tempdir.h"

using twtest::Rec;
using twtest::Recorder;
namespace media = tw::media;

namespace {

// Runs the media controls against a fake bus and a recording window. A request made through
// media:: is turned into the message that MEDIASETUP names for it and lands in the Recorder's log;
// a state given to WinMediaSetState is compared with the last one, and the properties that differ
// go to FakeBus::changed as bits. The bus has to be installed before WinMediaOpen, and the fixture
// takes it away after WinMediaClose. Transport requests share kCmd and are told apart by mp2,
// while raise, loop and quit have message numbers of their own.
const ULONG kCmd = WM_USER + 1, kRaise = WM_USER + 11, kLoop = WM_USER + 12, kQuit = WM_COMMAND;

// Writes into the fixture through borrowed pointers, because the bus itself is handed over to
// setMediaBus and the results must stay readable without it. open() notes the name even when
// answer makes it fail, and close() overwrites that name with a marker.
struct FakeBus : media::MediaBus {
  bool answer = true;
  std::vector<unsigned>* changes;
  std::string* opened;
  FakeBus(std::vector<unsigned>* c, std::string* o) : changes(c), opened(o) {}
  bool open(const std::string& name) override {
    *opened = name;
    return answer;
  }
  void changed(unsigned c) override { changes->push_back(c); }
  void close() override { *opened = "(closed)"; }
};

class Media : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::Reset();
    hwnd = Recorder::Create(HWND_DESKTOP, 60);
    media::setMediaBus(std::make_unique<FakeBus>(&changes, &opened));
    ASSERT_TRUE(WinMediaOpen(hwnd, &setup));
    SetState({});
    changes.clear();
    Recorder::Clear();
  }
  void TearDown() override {
    // Closing comes first, while there is still a bus to close; the bus goes next, before the
    // string and the vector it points to are destroyed.
    WinMediaClose();
    media::setMediaBus(nullptr);
    WinDestroyWindow(hwnd);
    Recorder::Reset();
  }
  void SetState(MEDIASTATE st) { WinMediaSetState(&st); }
  static MEDIASTATE Playing(BOOL f) {
    MEDIASTATE st{};
    st.fPlaying = f;
    return st;
  }

  twtest::Pm pm;
  HWND hwnd = 0;
  std::vector<unsigned> changes;
  std::string opened;
  // A message is given as number, mp1 and mp2. The open request puts the file string in mp1 and
  // the loop request puts 1 or 0 there, so those zeros are replaced on sending. The empty entries
  // in the type list are there to be skipped.
  MEDIASETUP setup{"tunewell",
                   "Tunewell",
                   "tunewell",
                   "audio/mpeg;;audio/ogg;",
                   {kCmd, 0, MPFROMLONG(9)},
                   {kCmd, 0, MPFROMLONG(5)},
                   {kCmd, 0, MPFROMLONG(6)},
                   {kCmd, 0, MPFROMLONG(7)},
                   {kRaise, 0, 0},
                   {kQuit, MPFROMLONG(101), 0},
                   {kCmd, 0, MPFROMLONG(0)},
                   {kLoop, 0, 0}};
};

TEST_F(Media, OpenNamesThePlayerAndKeepsTheDesktopEntrysTypes) {
  EXPECT_EQ(opened, "tunewell");
  media::Snapshot s = media::Current();
  EXPECT_EQ(s.identity, "Tunewell");
  EXPECT_EQ(s.desktopEntry, "tunewell");
  EXPECT_EQ(s.mimeTypes, (std::vector<std::string>{"audio/mpeg", "audio/ogg"}));
  // TearDown closes once more, so WinMediaClose has to accept a call with nothing open.
  WinMediaClose();
  EXPECT_EQ(opened, "(closed)");
  EXPECT_FALSE(media::IsOpen());
  media::Play();  // closed: nothing reaches the window
  EXPECT_MESSAGES("after close", {});
}

TEST_F(Media, ABusThatCannotBeReachedLeavesTheControlsClosedAndSilent) {
  WinMediaClose();
  auto bus = std::make_unique<FakeBus>(&changes, &opened);
  bus->answer = false;
  media::setMediaBus(std::move(bus));
  EXPECT_FALSE(WinMediaOpen(hwnd, &setup));
  SetState(Playing(TRUE));
  media::Stop();
  EXPECT_TRUE(changes.empty());
  EXPECT_MESSAGES("no bus", {});
}

// The transport requests, from stopped and from playing: Stop on a stopped
// queue must not reach the controller, where it would empty the queue.
TEST_F(Media, TransportRequestsBecomeTheButtonsCommands) {
  struct Case {
    const char* what;
    BOOL fPlaying;
    void (*request)();
    std::vector<Rec> want;
  } cases[] = {
      {"Play stopped", FALSE, media::Play, {{60, kCmd, 0, 9, true}}},
      {"Stop playing", TRUE, media::Stop, {{60, kCmd, 0, 5, true}}},
      {"Stop stopped", FALSE, media::Stop, {}},
      {"PlayPause stopped", FALSE, media::PlayPause, {{60, kCmd, 0, 9, true}}},
      {"PlayPause playing", TRUE, media::PlayPause, {{60, kCmd, 0, 5, true}}},
      {"Next", TRUE, media::Next, {{60, kCmd, 0, 6, true}}},
      {"Previous", FALSE, media::Previous, {{60, kCmd, 0, 7, true}}},
      {"Raise", FALSE, media::Raise, {{60, kRaise, 0, 0, true}}},
      {"Quit", TRUE, media::Quit, {{60, kQuit, 101, 0, true}}},
  };
  for (const Case& c : cases) {
    // The state comes first, because Stop and PlayPause choose by it: from stopped PlayPause sends
    // 9, from playing 5. Clearing the log afterwards leaves just the request's own message.
    SetState(Playing(c.fPlaying));
    Recorder::Clear();
    c.request();
    EXPECT_MESSAGES(c.what, c.want);
  }
}

// A modal dialog or message box disables the window: its buttons take no
// click then, and the desktop's requests wait as well. Raise still works.
TEST_F(Media, ADisabledWindowTakesOnlyRaise) {
  WinEnableWindow(hwnd, FALSE);
  Recorder::Only({kCmd, kRaise, kLoop, kQuit});
  SetState(Playing(TRUE));
  media::Play();
  media::Stop();
  media::Next();
  media::Quit();
  // Still true although nothing is sent: the result says that the value is a known one, not that
  // the window got it.
  EXPECT_TRUE(media::SetLoopStatus("Playlist"));
  media::Raise();
  EXPECT_MESSAGES("disabled", {{60, kRaise, 0, 0, true}});
}

// Playlist goes out as mp1 1 and None as 0. Names are matched with their case, and a refused one
// sends nothing.
TEST_F(Media, LoopStatusTakesNoneAndPlaylistOnly) {
  EXPECT_TRUE(media::SetLoopStatus("Playlist"));
  EXPECT_TRUE(media::SetLoopStatus("None"));
  EXPECT_FALSE(media::SetLoopStatus("Track"));
  EXPECT_FALSE(media::SetLoopStatus("playlist"));
  EXPECT_MESSAGES("loop", {{60, kLoop, 1, 0, true}, {60, kLoop, 0, 0, true}});
}

TEST_F(Media, OpenUriQueuesAnExistingFileAsAFileString) {
  twtest::TempDir dir;
  std::string host = dir.path() + "/a song #1.mp3";
  std::ofstream(host) << "x";
  std::string uri = media::HostToFileUri(host);
  std::string queued;
  Recorder::Reply(kCmd, [&](HWND, MPARAM mp1, MPARAM) -> MRESULT {
    queued = static_cast<const char*>(mp1);
    return 0;
  });
  EXPECT_EQ(media::OpenUri(uri), media::OpenResult::kQueued);
  EXPECT_EQ(media::OpenUri("http://example.invalid/a.mp3"), media::OpenResult::kNotFileUri);
  EXPECT_EQ(media::OpenUri(uri + ".gone"), media::OpenResult::kNoFile);
  EXPECT_EQ(media::OpenUri("file://" + dir.path()), media::OpenResult::kNoFile);  // a directory
  EXPECT_EQ(media::OpenUri("file://otherhost" + host), media::OpenResult::kBadUri);
  ASSERT_EQ(Recorder::Log().size(), 1u);
  // The string starts with a quote mark and has none at the end; the path after it is in drive
  // form, with its space and # no longer escaped.
  EXPECT_EQ(queued, "\"" + tw::dos::HostToDrive(host));
  EXPECT_EQ(Recorder::Log()[0].mp2, 0u);
}

TEST_F(Media, FileUrisConvertBothWays) {
  // Scheme and localhost match in any case, and the host is compared whole, so localhostx fails.
  // An escape needs two hex digits and may not give a zero byte; %C3%9F becomes the two bytes of
  // one UTF-8 letter. A raw # or ? is refused, while a raw space passes.
  struct Case {
    const char* uri;
    bool ok;
    const char* host;
  } cases[] = {
      {"file:///music/a%20b.mp3", true, "/music/a b.mp3"},
      {"file://localhost/music/x.mp3", true, "/music/x.mp3"},
      {"FILE://LocalHost/x", true, "/x"},
      {"file:/music/x.mp3", true, "/music/x.mp3"},
      {"file:///music/%C3%9Fong.ogg", true, "/music/\xC3\x9Fong.ogg"},
      {"file:///music/a b.mp3", true, "/music/a b.mp3"},
      {"file://host/x.mp3", false, ""},
      {"file://localhostx/x.mp3", false, ""},
      {"file:///a%00b", false, ""},
      {"file:///a%2", false, ""},
      {"file:///a%zz", false, ""},
      {"file:///a#frag", false, ""},
      {"file:///a?q", false, ""},
      {"file:relative", false, ""},
      {"file://", false, ""},
      {"http:///x", false, ""},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(media::FileUriToHost(c.uri, &host), c.ok) << c.uri;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.uri;
    }
  }
  // The names hold #, ? and %, which are refused or decoded when they stand raw in a URI, so the
  // round trip works only if HostToFileUri escapes them.
  const char* names[] = {"/a b/#1?.mp3", "/m/\xC3\x9F%.ogg", "/plain-name_1.~x"};
  for (const char* n : names) {
    std::string host;
    ASSERT_TRUE(media::FileUriToHost(media::HostToFileUri(n), &host)) << n;
    EXPECT_EQ(host, n);
  }
  EXPECT_EQ(media::HostToFileUri("/a b/#1.mp3"), "file:///a%20b/%231.mp3");
}

// Each change reaches the bus once, as the properties it touches.
TEST_F(Media, StateChangesReachTheBusAsTheirProperties) {
  MEDIASTATE st{};
  st.fPlaying = TRUE;
  st.fCanPlay = TRUE;
  st.idSong = 0x1000;
  st.pszFile = "C:\\music\\one.mp3";
  st.pszTitle = "one.mp3";
  st.pszPlayer = "mpg123";
  SetState(st);
  SetState(st);  // nothing new
  st.fCanNext = TRUE;
  st.fCanPrevious = TRUE;
  SetState(st);
  st.fLooping = TRUE;
  SetState(st);
  st.pszPlayer = "play";
  SetState(st);
  st.fPlaying = FALSE;
  SetState(st);
  // Six calls give five entries, as the repeated state adds none. A change of player alone counts
  // as metadata, just as a new song does.
  EXPECT_EQ(changes, (std::vector<unsigned>{
                         media::kPlaybackStatus | media::kCanPlay | media::kMetadata,
                         media::kCanGoNext | media::kCanGoPrevious,
                         media::kLoopStatus,
                         media::kMetadata,
                         media::kPlaybackStatus,
                     }));
  media::Snapshot s = media::Current();
  EXPECT_EQ(s.url, "file:///music/one.mp3");
  EXPECT_EQ(s.title, "one.mp3");
  EXPECT_EQ(s.player, "play");
  // Seconds go in and microseconds come out: 83 becomes 83000000, and a negative time reads as 0.
  WinMediaSetPosition(83);
  EXPECT_EQ(media::Current().positionUs, 83000000);
  WinMediaSetPosition(-3);  // the display's blank time
  EXPECT_EQ(media::Current().positionUs, 0);
}

// A song keeps its track id while it lives; a key that comes back with
// another file (freed and reused memory) is another track.
TEST_F(Media, TrackIdsStayWithTheirSong) {
  MEDIASTATE a{}, b{};
  a.idSong = 0x10;
  a.pszFile = "C:\\a.mp3";
  b.idSong = 0x20;
  b.pszFile = "C:\\b.mp3";
  SetState(a);
  auto ta = media::Current().track;
  SetState(b);
  auto tb = media::Current().track;
  SetState(a);
  EXPECT_EQ(media::Current().track, ta);
  EXPECT_NE(ta, tb);
  a.pszFile = "C:\\c.mp3";  // same key, another song
  SetState(a);
  EXPECT_NE(media::Current().track, ta);
  EXPECT_NE(media::Current().track, tb);
  SetState(MEDIASTATE{});
  EXPECT_EQ(media::Current().track, 0u);
  EXPECT_EQ(media::Current().url, "");
}

// A day of songs, each with a key of its own: what is kept for track ids
// stops growing, and the songs just played still keep theirs.
TEST_F(Media, TrackIdsOfADayOfSongsTakeBoundedMemory) {
  // Plays keys first to first + count - 1, so the two calls cover 1 to 2000 and 2001 to 22000. The
  // file name lives for one round only, so nothing may rely on pszFile after SetState returns.
  auto play = [this](ULONG_PTR first, ULONG_PTR count) {
    for (ULONG_PTR id = first; id < first + count; ++id) {
      std::string file = "C:\\day\\song" + std::to_string(id) + ".mp3";
      MEDIASTATE st{};
      st.fPlaying = TRUE;
      st.idSong = id;
      st.pszFile = file.c_str();
      SetState(st);
    }
  };
  play(1, 2000);
  // Taken after 2000 songs, by which time the limit must have been reached; otherwise the next
  // 20000 would raise the count.
  size_t kept = media::KnownTracks();
  play(2001, 20000);
  EXPECT_EQ(media::KnownTracks(), kept);

  MEDIASTATE last{};
  last.idSong = 22000;
  last.pszFile = "C:\\day\\song22000.mp3";
  MEDIASTATE before = last;
  before.idSong = 21999;
  before.pszFile = "C:\\day\\song21999.mp3";
  // Song 22000 is still current here, so its id can be read before any switch. For 21999 the id is
  // first read after coming back to it, and the test then shows that it holds through another
  // change.
  auto tLast = media::Current().track;
  SetState(before);
  auto tBefore = media::Current().track;
  SetState(last);
  EXPECT_EQ(media::Current().track, tLast);
  SetState(before);
  EXPECT_EQ(media::Current().track, tBefore);
}

}  // namespace
