// The player session runner on real child processes: shell scripts stand in
// for players and log their arguments and directory. The control window is a
// recording stand-in; with fController it hands commands to HandleCmd as the
// real control window does.
#include "queue/newsong.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/tunewell.h"
#include "platform/core/backend.h"
#include "platform/dos/paths.h"
#include "platform/dos/session.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "settings/settings.h"
#include "tests/support/recorder.h"
#include "tests/support/tempdir.h"

using tw::dos::HostToDrive;

namespace {

// What the control window and the info zone received, in order.
std::vector<std::string> Events;
bool fController = false;
std::function<void()> OnSetSong;  // runs as the info zone gets a song

MRESULT EXPENTRY fnTestMain(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  bool fIZ = WinQueryWindowUShort(hwnd, QWS_ID) == ID_INFOZONE;
  if (fIZ && msg == IZM_SETSONG) {
    Events.push_back(std::string("song ") + (mp1 ? static_cast<PCSZ>(mp1) : "") + " / " +
                     (mp2 ? static_cast<PCSZ>(mp2) : ""));
    if (OnSetSong) OnSetSong();
  } else if (fIZ && msg == IZM_STOPPED) {
    Events.push_back("stopped");
  } else if (!fIZ && msg == TWM_HANDLECMD) {
    Events.push_back("cmd " + std::to_string(LONGFROMMP(mp2)) + (mp1 ? " arg" : ""));
    if (fController) return HandleCmd(hwnd, mp1, LONGFROMMP(mp2));
  } else if (!fIZ && msg == TWM_SESSIONEND) {
    Events.push_back("end " + std::to_string(LONGFROMMP(mp1)));
    if (fController) return HandleCmd(hwnd, mp1, CMD_ENDED);
  }
  return 0;
}

// Player threads that have returned: tests wait for all of theirs, so no
// thread is still cleaning up when the next test (or the process end) comes.
std::atomic<ULONG> cThreadsDone{0};
void CountedNewSong(ULONG_PTR p) {
  NewSong(p);
  cThreadsDone++;
}

std::vector<std::string> SplitNul(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t j = s.find('\0', i);
    out.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t j = s.find('\n', i);
    out.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::dos::SetStopGrace(std::chrono::milliseconds(200));
    WinRegisterClass(pm.hab, "TWTestMain", fnTestMain, 0, 0);
    hwndMain = WinCreateWindow(HWND_OBJECT, "TWTestMain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1,
                               nullptr, nullptr);
    WinCreateWindow(hwndMain, "TWTestMain", "", 0, 0, 0, 0, 0, hwndMain, HWND_TOP, ID_INFOZONE,
                    nullptr, nullptr);
    SetControlWindow(hwndMain);
    fController = false;
    pfnPlayerThread = CountedNewSong;
    QUEUE_STATE st;
    QueryQueueState(&st);
    ulControllerBase = st.ulTicket;
    ulDoneBase = cThreadsDone;
    ulStopTicket = 0;  // this file's threads and the controller count tickets apart
    Events.clear();
    // Answered on this (the GUI) thread, which shows boxes for the others.
    tw::setMessageBoxAnswerer([](const tw::MessageBoxRequest& r) {
      Events.push_back("box " + r.caption + " | " + r.text);
      return ULONG(MBID_OK);
    });
    std::filesystem::create_directories(tmp.File("players"));
    std::filesystem::create_directories(tmp.File("music"));
    std::filesystem::create_directories(tmp.File("log"));
    Player("quick", "", "*.MP3;*.OGG;");
  }
  void TearDown() override {
    OnSetSong = nullptr;  // it may name the test's locals
    DosStopSession(STOP_SESSION_ALL, 0);
    QUEUE_STATE st;
    QueryQueueState(&st);
    ULONG cThreads = cRun + st.ulTicket - ulControllerBase;
    EXPECT_TRUE(twtest::PumpUntil(pm.hab, [&] { return cThreadsDone - ulDoneBase == cThreads; }));
    tw::setMessageBoxAnswerer({});
    HandleCmd(hwndMain, 0, CMD_STOP);  // twice: the controller's queue is emptied
    HandleCmd(hwndMain, 0, CMD_STOP);
    while (PlayersInfo) {
      PROG_DATA* p = PlayersInfo;
      PlayersInfo = p->next;
      free(p->pszPlayer);
      free(p->pszPath);
      free(p->pszExtentions);
      free(p);
    }
    fController = false;
    DosSetCurrentDir("\\");
    WinDestroyWindow(hwndMain);
  }

  // A player script in dir (drive form of tmp/players by default) that logs
  // one run to log/<pid>.args and .cwd and appends its pid to log/order,
  // then does `tail`. Added at the end of the player list.
  PROG_DATA* Player(const std::string& name, const char* params, const char* exts,
                    const std::string& tail = "exit 0\n", std::string dir = "",
                    const std::string& first = "#!/bin/sh\n") {
    if (dir.empty()) dir = tmp.File("players");
    std::string log = tmp.File("log");
    std::string path = dir + "/" + name;
    twtest::WriteFile(path, first + "f=" + log +
                                "/$$\n"
                                "printf '%s\\0' \"$@\" > $f.args\n"
                                "pwd > $f.cwd\n"
                                "echo $$ >> " +
                                log + "/order\n" + tail);
    chmod(path.c_str(), 0755);
    auto* p = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
    p->pszPlayer = strdup(name.c_str());
    std::string drive = HostToDrive(dir);
    if (drive.size() == 3) drive.resize(2);  // a root directory is "D:" alone
    p->pszPath = strdup(drive.c_str());
    strncpy(p->szParams, params, sizeof p->szParams - 1);
    p->fStrMin = 1;
    p->pszExtentions = exts ? strdup(exts) : nullptr;
    PROG_DATA** pp = &PlayersInfo;
    while (*pp) pp = &(*pp)->next;
    *pp = p;
    return p;
  }

  // A song file in music/, and its file string.
  std::string Song(const std::string& name, bool fCreate = true) {
    if (fCreate) twtest::WriteFile(tmp.File("music/" + name), "x");
    return "\"" + HostToDrive(tmp.File("music/" + name));
  }

  // Runs one player thread for the file string; returns its ticket.
  ULONG Run(const std::string& file) {
    ULONG ulTicket = ++ulNextTicket;
    TID tid;
    cRun++;
    EXPECT_EQ(DosCreateThread(
                  &tid, CountedNewSong,
                  reinterpret_cast<ULONG_PTR>(MakeSessionStart(ulTicket, hwndMain, file.c_str())),
                  0, 8192),
              NO_ERROR);
    return ulTicket;
  }

  // Pumps until the thread of this ticket has posted its end notice or
  // reported a failure.
  bool Finished(ULONG ulTicket) {
    return twtest::PumpUntil(pm.hab, [&] {
      return std::find(Events.begin(), Events.end(), "end " + std::to_string(ulTicket)) !=
                 Events.end() ||
             std::find(Events.begin(), Events.end(), "cmd 5 arg") != Events.end();
    });
  }

  // Runs, in order, of the logging players: each its argv and directory.
  struct Run_ {
    std::vector<std::string> args;
    std::string cwd;
  };
  std::vector<Run_> Runs() {
    std::vector<Run_> v;
    for (const auto& pid : Lines(twtest::ReadFile(tmp.File("log/order")))) {
      std::string f = tmp.File("log/" + pid);
      v.push_back({SplitNul(twtest::ReadFile(f + ".args")), twtest::ReadFile(f + ".cwd")});
    }
    return v;
  }

  twtest::Pm pm;
  twtest::TempDir tmp;
  HWND hwndMain = 0;
  static inline ULONG ulNextTicket = 0;
  ULONG cRun = 0, ulControllerBase = 0, ulDoneBase = 0;
};

TEST_F(Runner, ParameterTemplatesReachTheArgv) {
  std::string song = Song("Song One.mp3");
  std::string P = tmp.File("music/Song One.mp3");
  struct Case {
    const char* params;
    std::vector<std::string> argv;
  } cases[] = {
      {"", {P}},
      {"-q", {"-q", P}},
      {"%f -x", {P, "-x"}},
      {"-a %F -b", {"-a", P, "-b"}},
      {"-a %f", {"-a", P}},
      {"%f", {P}},
      {"-x %F %f", {"-x", "%F", P}},  // "%f" wins even after "%F"
      {"-o=%f", {"-o", P}},           // the character before the placeholder becomes a blank
  };
  for (const auto& c : cases) {
    strcpy(PlayersInfo->szParams, c.params);
    Events.clear();
    std::filesystem::remove(tmp.File("log/order"));
    ULONG t = Run(song);
    ASSERT_TRUE(Finished(t)) << c.params;
    std::vector<std::string> want = {"song Song One.mp3 / quick", "end " + std::to_string(t)};
    EXPECT_EQ(Events, want) << c.params;
    auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u) << c.params;
    EXPECT_EQ(runs[0].args, c.argv) << c.params;
    EXPECT_EQ(runs[0].cwd, tmp.File("players") + "\n") << c.params;
  }
}

TEST_F(Runner, FirstPlayerWhoseListHoldsTheExtension) {
  PlayersInfo->pszExtentions[0] = 0;  // "quick" claims nothing
  Player("none", "", nullptr);
  Player("ogg", "", "*.OGG;");
  Player("first", "", "*.WAV;*.MP3;");
  Player("second", "", "*.MP3;*.MP;");
  struct Case {
    const char* song;
    const char* player;
  } cases[] = {
      {"a.mp3", "first"},  // upper-cased before the search
      {"b.MP", "second"},  // "*.MP3" is no "*.MP": whole entries only
      {"c.Ogg", "ogg"},
  };
  for (const auto& c : cases) {
    Events.clear();
    ULONG t = Run(Song(c.song));
    ASSERT_TRUE(Finished(t)) << c.song;
    EXPECT_EQ(Events.front(), std::string("song ") + c.song + " / " + c.player);
  }
}

TEST_F(Runner, FailuresAreReportedAndStopTheQueue) {
  Player("gone", "", "*.GON;", "", tmp.File("no-such-dir"));
  Player("missing", "", "*.MIS;");
  std::filesystem::remove(tmp.File("players/missing"));
  Player("script", "", "*.SCR;", "exit 0\n", "", "#!/no/such/interp\n");
  struct Case {
    std::string file;
    std::vector<std::string> events;
  } cases[] = {
      {Song("nodot"),
       {"song nodot / ",
        "box Tunewell: Warning! | No Player specfied for this file type.\n"
        "Click Setup to associate a player to this file type.",
        "cmd 5 arg"}},
      {Song("absent.mp3", false),
       {"song absent.mp3 / ", "box Tunewell: Error! | File not found..", "cmd 5 arg"}},
      {Song("a.gon"),
       {"song a.gon / gone",
        "box Tunewell: Error! | Can't find player!\nHave you deleted one of the players?",
        "cmd 5 arg"}},
      {Song("a.mis"),
       {"song a.mis / missing",
        "box Tunewell: Error! | Error starting a new process!\nDosStartSession returned 2",
        "cmd 5 arg"}},
      {Song("a.scr"),
       {"song a.scr / script",
        "box Tunewell: Error! | Error starting a new process!\nThe following DLL or EXE was "
        "not found!\n\nC:\\no\\such\\interp",
        "cmd 5 arg"}},
  };
  for (const auto& c : cases) {
    Events.clear();
    ASSERT_TRUE(Finished(Run(c.file))) << c.file;
    twtest::Pump(pm.hab);
    EXPECT_EQ(Events, c.events) << c.file;
    // The termination queue was given up: the next song can have it.
    HQUEUE hq;
    EXPECT_EQ(DosCreateQueue(&hq, QUE_FIFO, "\\QUEUES\\TW_TERM.QUE"), NO_ERROR) << c.file;
    DosCloseQueue(hq);
  }
  EXPECT_TRUE(Runs().empty());
}

// Songs that exist play wherever they lie: in a directory whose name holds
// a ';' or a ':', with a ':' in the name, on a path far longer than 200
// bytes, up to the host's limit. A song missing from its own directory
// plays when a file of its name lies in the current directory.
TEST_F(Runner, SongsThatExistPlay) {
  std::string deep = "deep";
  // music/deep/ddd.../ddd.../long...mp3: 4095 bytes, the longest host path.
  size_t cbBase = tmp.File("music/").size();
  while (cbBase + deep.size() + 1 + 200 + 1 + 100 < 4095) deep += "/" + std::string(200, 'd');
  std::string longName = std::string(4095 - cbBase - deep.size() - 1 - 4, 'n') + ".mp3";
  std::filesystem::create_directories(tmp.File("music/" + deep));
  std::filesystem::create_directories(tmp.File("music/semi;colon"));
  std::filesystem::create_directories(tmp.File("music/co:lon"));
  std::filesystem::create_directories(tmp.File("music/x:"));
  const std::string names[] = {"semi;colon/a.mp3", "co:lon/b.mp3", "x:/c.mp3",
                               "d:e.mp3",          "f;g:h.mp3",    deep + "/" + longName};
  ASSERT_EQ(tmp.File("music/" + names[5]).size(), 4095u);
  for (const std::string& name : names) {
    Events.clear();
    std::filesystem::remove(tmp.File("log/order"));
    ULONG t = Run(Song(name));
    ASSERT_TRUE(Finished(t)) << name;
    std::vector<std::string> want = {"song " + name.substr(name.rfind('/') + 1) + " / quick",
                                     "end " + std::to_string(t)};
    EXPECT_EQ(Events, want) << name.substr(0, 40);
    auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u) << name.substr(0, 40);
    EXPECT_EQ(runs[0].args, std::vector<std::string>{tmp.File("music/" + name)});
  }
  // Not in its own directory, but in the current one: the players'.
  twtest::WriteFile(tmp.File("players/here.mp3"), "x");
  ASSERT_EQ(DosSetCurrentDir(HostToDrive(tmp.File("players")).c_str()), NO_ERROR);
  Events.clear();
  ULONG t = Run(Song("here.mp3", false));
  ASSERT_TRUE(Finished(t));
  EXPECT_EQ(Events,
            (std::vector<std::string>{"song here.mp3 / quick", "end " + std::to_string(t)}));
}

TEST_F(Runner, HostileFileNamesReachThePlayerAsOneName) {
  strcpy(PlayersInfo->szParams, "-a %f -b");
  const char* names[] = {
      "it's \"quoted\".mp3", "a;touch pwned;b.mp3", "$(touch pwned).mp3",
      "`touch pwned`.mp3",   "two  blanks .mp3",    "new\nline.mp3",
      "Grüße ü.mp3",         "\"lead.mp3",          "end\".mp3",
  };
  for (const char* name : names) {
    std::filesystem::remove(tmp.File("log/order"));
    ULONG t = Run(Song(name));
    ASSERT_TRUE(Finished(t)) << name;
    auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u) << name;
    std::vector<std::string> want = {"-a", tmp.File(std::string("music/") + name), "-b"};
    EXPECT_EQ(runs[0].args, want) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.File("players/pwned")));
  EXPECT_FALSE(std::filesystem::exists(tmp.File("music/pwned")));
}

TEST_F(Runner, PlayerInARootDirectoryStartsThere) {
  std::filesystem::create_directories(tmp.File("root"));
  tw::dos::SetDriveRoot('D', tmp.File("root"));
  PlayersInfo->pszExtentions[0] = 0;
  PROG_DATA* p = Player("rooted", "", "*.MP3;", "exit 0\n", tmp.File("root"));
  EXPECT_STREQ(p->pszPath, "D:");
  ASSERT_TRUE(Finished(Run(Song("r.mp3"))));
  auto runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].cwd, tmp.File("root") + "\n");
  DosSetDefaultDisk(3);
  tw::dos::SetDriveRoot('D', "");
}

// The player starts while the info zone is still busy with the song's name:
// the next song does not wait for the text to be drawn.
TEST_F(Runner, PlayerStartsWhileTheNameIsShown) {
  bool fStarted = false;
  OnSetSong = [&] {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(tmp.File("log/order")) &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fStarted = std::filesystem::exists(tmp.File("log/order"));
  };
  ULONG t = Run(Song("a.mp3"));
  ASSERT_TRUE(Finished(t));
  EXPECT_TRUE(fStarted);
  std::vector<std::string> want = {"song a.mp3 / quick", "end " + std::to_string(t)};
  EXPECT_EQ(Events, want);
}

// A Stop that comes while the session is being started reaches it, and the
// display ends stopped: the Stop has shown the queue stopped, and the song's
// name the thread sends around it must not leave it showing PLAYING.
TEST_F(Runner, StopBeforeTheSessionStartedReachesIt) {
  Player("waiter", "", "*.WAI;", "while :; do sleep 1; done\n");
  for (bool fWhileShown : {false, true}) {
    SCOPED_TRACE(fWhileShown ? "the Stop came as the name was shown"
                             : "the Stop came as the thread was created");
    Events.clear();
    if (fWhileShown)
      OnSetSong = [] {  // what the controller's Stop does
        ulStopTicket = ulNextTicket;
        DosStopSession(STOP_SESSION_SPECIFIED, pidSession);
      };
    else
      ulStopTicket = ulNextTicket + 1;
    ULONG t = Run(Song("w.wai"));
    ASSERT_TRUE(Finished(t));
    OnSetSong = nullptr;
    std::vector<std::string> want = {"song w.wai / waiter", "stopped", "end " + std::to_string(t)};
    EXPECT_EQ(Events, want);
  }
}

// What the info zone shows after these messages: the song's name, and
// whether it shows the song playing, stopped or the idle texts. A name
// without a player leaves the state as it was.
std::string Display(const std::vector<std::string>& events) {
  std::string strName, strState = "idle";
  for (const auto& e : events) {
    if (e == "stopped") {
      strState = "stopped";
    } else if (e.rfind("song ", 0) == 0) {
      size_t iSep = e.find(" / ");
      strName = e.substr(5, iSep - 5);
      if (strName.empty())
        strState = "idle";
      else if (iSep + 3 < e.size())
        strState = "playing";
    }
  }
  return strName + " " + strState;
}

// The controller's commands that stop a song whose player is being started
// and go on to another, given as the song's name reaches the info zone (its
// session has started; its thread has not looked at the stop ticket yet).
// A player thread started meanwhile finds the termination queue busy and
// shows its name at once. However the threads' messages interleave, the
// display ends on the song that plays, as playing; stopped when none plays.
TEST_F(Runner, CommandsWhileASongStartsLeaveTheDisplayOnTheSongThatPlays) {
  fController = true;
  GenOptions.fAutoPlay = 0;
  GenOptions.fQueueLooping = 0;
  GenOptions.fAutoClearQue = 0;
  Player("waiter", "", "*.WAI;", "while :; do sleep 1; done\n");
  std::string songs[] = {Song("a.wai"), Song("b.wai"), Song("c.wai"), Song("d.wai")};
  struct Cmd {
    ULONG cmd;
    int arg = 0;  // CMD_NEWSONG: the song; CMD_PLAYNOW: the row
  };
  struct Case {
    const char* what;
    int iFirst;        // the row played first
    ULONG fNewAction;  // for the commands' hand-offs
    std::vector<Cmd> cmds;
    const char* shown;  // what the display ends showing
  } cases[] = {
      {"Stop", 0, 1, {{CMD_STOP}}, "a.wai stopped"},
      {"Stop, Play", 0, 1, {{CMD_STOP}, {CMD_PLAY}}, "a.wai playing"},
      {"Stop, Play Now! row 3", 0, 1, {{CMD_STOP}, {CMD_PLAYNOW, 2}}, "c.wai playing"},
      {"Stop, Play, Stop", 0, 1, {{CMD_STOP}, {CMD_PLAY}, {CMD_STOP}}, "a.wai stopped"},
      {"Stop, Play Now! row 2, Next",
       0,
       1,
       {{CMD_STOP}, {CMD_PLAYNOW, 1}, {CMD_NEXT}},
       "c.wai playing"},
      {"Next", 0, 1, {{CMD_NEXT}}, "b.wai playing"},
      {"Next, Next", 0, 1, {{CMD_NEXT}, {CMD_NEXT}}, "c.wai playing"},
      {"Previous", 1, 1, {{CMD_PREVIOUS}}, "a.wai playing"},
      {"Play Now! row 4", 0, 1, {{CMD_PLAYNOW, 3}}, "d.wai playing"},
      {"a hand-off, No Queuing", 0, 0, {{CMD_NEWSONG, 3}}, "d.wai playing"},
      {"three hand-offs, No Queuing",
       0,
       0,
       {{CMD_NEWSONG, 1}, {CMD_NEWSONG, 2}, {CMD_NEWSONG, 3}},
       "d.wai playing"},
  };
  auto state = [] {
    QUEUE_STATE s;
    QueryQueueState(&s);
    return s;
  };
  auto threadsLeft = [&] {
    return cRun + state().ulTicket - ulControllerBase - (cThreadsDone - ulDoneBase);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GenOptions.fNewAction = 1;
    for (const auto& s : songs) HandleCmd(hwndMain, MPFROMP(s.c_str()), CMD_NEWSONG);
    GenOptions.fNewAction = c.fNewAction;
    Events.clear();
    std::filesystem::remove(tmp.File("log/order"));
    ULONG ulFirst = state().ulTicket + 1;
    bool fArmed = true;
    OnSetSong = [&] {
      if (!fArmed || Events.back().find(" / waiter") == std::string::npos) return;
      fArmed = false;
      for (const Cmd& k : c.cmds) {
        if (k.cmd == CMD_NEWSONG)
          HandleCmd(hwndMain, MPFROMP(songs[k.arg].c_str()), k.cmd);
        else
          HandleCmd(hwndMain, MPFROMLONG(k.arg), k.cmd);
      }
      // A thread started here names its song now: this thread holds the queue.
      ULONG cNewer = state().ulTicket - ulFirst;
      EXPECT_TRUE(twtest::PumpUntil(pm.hab, [&] {
        return static_cast<ULONG>(std::count_if(Events.begin(), Events.end(), [](auto& e) {
                 return e.find(" / waiter") != std::string::npos;
               })) == 1 + cNewer;
      }));
    };
    HandleCmd(hwndMain, MPFROMLONG(c.iFirst), CMD_PLAYNOW);
    bool fPlaying = std::string(c.shown).find("playing") != std::string::npos;
    std::string strFile = std::string(c.shown).substr(0, 5);
    EXPECT_TRUE(twtest::PumpUntil(
        pm.hab,
        [&] {
          return threadsLeft() == (fPlaying ? 1u : 0u) && Display(Events) == c.shown &&
                 (!fPlaying ||
                  (!Runs().empty() &&
                   Runs().back().args == std::vector<std::string>{tmp.File("music/" + strFile)}));
        }))
        << Display(Events) << "\n"
        << ::testing::PrintToString(Events);
    twtest::Pump(pm.hab);
    EXPECT_EQ(Display(Events), c.shown) << ::testing::PrintToString(Events);
    OnSetSong = nullptr;
    HandleCmd(hwndMain, MPVOID, CMD_STOP);
    ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] { return threadsLeft() == 0; }));
    HandleCmd(hwndMain, MPVOID, CMD_STOP);  // empties the queue
  }
}

TEST_F(Runner, NextSongWaitsForTheTerminationQueueInsteadOfFailing) {
  Player("waiter", "", "*.WAI;", "while :; do sleep 1; done\n");
  ULONG ulBefore = pidSession;
  ULONG t1 = Run(Song("w.wai"));
  // The player may log its run before its thread has stored the session.
  ASSERT_TRUE(
      twtest::PumpUntil(pm.hab, [&] { return Runs().size() == 1 && pidSession != ulBefore; }));
  ULONG ulFirst = pidSession;
  ULONG t2 = Run(Song("q.mp3"));  // the first thread still holds the queue
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] { return Events.size() == 2; }));
  DosStopSession(STOP_SESSION_SPECIFIED, ulFirst);
  ASSERT_TRUE(Finished(t1));
  ASSERT_TRUE(Finished(t2));
  // The waiting song is named as it waits, and again once its player runs
  // (the first thread's end notice may come before or after that).
  std::vector<std::string> songs, ends;
  for (const auto& e : Events) (e.rfind("song ", 0) == 0 ? songs : ends).push_back(e);
  std::vector<std::string> wantSongs = {"song w.wai / waiter", "song q.mp3 / quick",
                                        "song q.mp3 / quick"};
  std::vector<std::string> wantEnds = {"end " + std::to_string(t1), "end " + std::to_string(t2)};
  EXPECT_EQ(songs, wantSongs) << ::testing::PrintToString(Events);
  EXPECT_EQ(ends, wantEnds) << ::testing::PrintToString(Events);
  EXPECT_EQ(Runs().size(), 2u);
}

// What closing the control window does while a player runs: the shared
// block is freed, the controller lets go of the window, the window goes.
// The thread has all it needs in its start record; its end notice goes
// nowhere. ThreadSanitizer watches the thread through all of it.
TEST_F(Runner, ClosingTheControlWindowWhileAPlayerRuns) {
  Player("waiter", "", "*.WAI;", "while :; do sleep 1; done\n");
  ASSERT_EQ(DosAllocSharedMem(reinterpret_cast<PPVOID>(&SharedHwnd), "\\sharemem\\TW_TEST_CLOSE",
                              1024, PAG_COMMIT | PAG_WRITE),
            NO_ERROR);
  *SharedHwnd = hwndMain;
  SetControlWindow(hwndMain);
  ULONG ulBefore = pidSession;
  ULONG t = Run(Song("w.wai"));
  ASSERT_TRUE(
      twtest::PumpUntil(pm.hab, [&] { return Runs().size() == 1 && pidSession != ulBefore; }));
  SetControlWindow(NULLHANDLE);
  DosFreeMem(SharedHwnd);
  SharedHwnd = nullptr;
  WinDestroyWindow(hwndMain);
  hwndMain = 0;
  // Changing the player list cannot reach the running thread either.
  PROG_DATA* p = PlayersInfo;
  PlayersInfo = nullptr;
  free(p->pszPlayer);
  p->pszPlayer = strdup("renamed");
  PlayersInfo = p;
  DosStopSession(STOP_SESSION_SPECIFIED, pidSession);
  EXPECT_TRUE(twtest::PumpUntil(pm.hab, [&] { return cThreadsDone - ulDoneBase == cRun; }));
  twtest::Pump(pm.hab);
  std::vector<std::string> want = {"song w.wai / waiter"};
  EXPECT_EQ(Events, want) << t;
}

// A hand-off under "No Queuing" comes while a song's "No Player" box is up:
// the new song plays once the box is closed, and Play works on.
TEST_F(Runner, HandOffWhileAFailureBoxIsUpPlays) {
  fController = true;
  GenOptions.fAutoPlay = 1;
  GenOptions.fNewAction = 0;
  GenOptions.fQueueLooping = 0;
  GenOptions.fAutoClearQue = 0;
  std::string strNew = Song("new.mp3");
  bool fHandedOff = false;
  tw::setMessageBoxAnswerer([&](const tw::MessageBoxRequest& r) {
    Events.push_back("box " + r.caption);
    if (!fHandedOff) {
      fHandedOff = true;
      WinSendMsg(hwndMain, TWM_HANDLECMD, MPFROMP(strNew.c_str()), MPVOID);
    }
    return ULONG(MBID_OK);
  });
  std::string strBad = Song("noplayer.xyz");
  WinSendMsg(hwndMain, TWM_HANDLECMD, MPFROMP(strBad.c_str()), MPVOID);
  auto state = [] {
    QUEUE_STATE s;
    QueryQueueState(&s);
    return s;
  };
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] {
    return Runs().size() == 1 && state().Status == QS_STOPPED;
  })) << ::testing::PrintToString(Events);
  EXPECT_EQ(Runs()[0].args, std::vector<std::string>{tmp.File("music/new.mp3")});
  WinSendMsg(hwndMain, TWM_HANDLECMD, MPVOID, MPFROMLONG(CMD_PLAY));
  EXPECT_TRUE(twtest::PumpUntil(pm.hab, [&] {
    return Runs().size() == 2 && state().Status == QS_STOPPED;
  })) << ::testing::PrintToString(Events);
}

// With the real controller: three songs play through in order; a crashing
// player ends its session like any other; Next stops a player that ignores
// the polite signal; Stop ends the running player and starts nothing.
TEST_F(Runner, QueuePlaysThroughWithTheController) {
  fController = true;
  GenOptions.fAutoPlay = 1;
  GenOptions.fNewAction = 1;
  GenOptions.fQueueLooping = 0;
  GenOptions.fAutoClearQue = 0;
  Player("crasher", "-c", "*.CRS;", "kill -SEGV $$\n");
  Player("stubborn", "-s %f", "*.STB;", "trap '' TERM\nwhile :; do sleep 1; done\n");
  strcpy(PlayersInfo->szParams, "%f -x");
  std::string songs[] = {Song("one.mp3"), Song("two.crs"), Song("three.ogg")};
  for (const auto& s : songs) WinSendMsg(hwndMain, TWM_HANDLECMD, MPFROMP(s.c_str()), MPVOID);
  auto state = [] {
    QUEUE_STATE s;
    QueryQueueState(&s);
    return s;
  };
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] {
    return Runs().size() == 3 && state().Status == QS_STOPPED;
  })) << ::testing::PrintToString(Events);
  auto runs = Runs();
  std::vector<std::vector<std::string>> want = {{tmp.File("music/one.mp3"), "-x"},
                                                {"-c", tmp.File("music/two.crs")},
                                                {tmp.File("music/three.ogg"), "-x"}};
  for (size_t i = 0; i < 3; i++) EXPECT_EQ(runs[i].args, want[i]) << i;
  EXPECT_EQ(state().lQueCur, 1);  // stopped at the first song

  // A stubborn player and a waiting one; Next stops the first, Stop the second.
  std::string more[] = {Song("s.stb"), Song("q.mp3")};
  Player("waiter", "", "*.WAI;", "while :; do sleep 1; done\n");
  std::string wait = Song("w.wai");
  WinSendMsg(hwndMain, TWM_HANDLECMD, MPFROMP(more[0].c_str()), MPFROMLONG(CMD_APPEND));
  WinSendMsg(hwndMain, TWM_HANDLECMD, MPFROMP(wait.c_str()), MPFROMLONG(CMD_APPEND));
  WinSendMsg(hwndMain, TWM_HANDLECMD, MPVOID, MPFROMLONG(CMD_NEXT));
  WinSendMsg(hwndMain, TWM_HANDLECMD, MPVOID, MPFROMLONG(CMD_NEXT));
  WinSendMsg(hwndMain, TWM_HANDLECMD, MPVOID, MPFROMLONG(CMD_NEXT));  // at song 4, stopped
  WinSendMsg(hwndMain, TWM_HANDLECMD, MPVOID, MPFROMLONG(CMD_PLAY));
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] { return Runs().size() == 4; }));
  WinSendMsg(hwndMain, TWM_HANDLECMD, MPVOID, MPFROMLONG(CMD_NEXT));
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] { return Runs().size() == 5; }));
  EXPECT_EQ(Runs()[4].args, std::vector<std::string>{tmp.File("music/w.wai")});
  EXPECT_EQ(state().Status, QS_PLAYING);
  ULONG ulEnds = static_cast<ULONG>(
      std::count_if(Events.begin(), Events.end(), [](auto& e) { return e.rfind("end ", 0) == 0; }));
  WinSendMsg(hwndMain, TWM_HANDLECMD, MPVOID, MPFROMLONG(CMD_STOP));
  EXPECT_EQ(state().Status, QS_STOPPED);
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] {
    return std::count_if(Events.begin(), Events.end(),
                         [](auto& e) { return e.rfind("end ", 0) == 0; }) == ulEnds + 1;
  }));
  twtest::Pump(pm.hab);
  EXPECT_EQ(state().Status, QS_STOPPED);
  EXPECT_EQ(Runs().size(), 5u);
  EXPECT_EQ(tw::dos::SessionProcess(pidSession), 0);
  for (const auto& e : Events) EXPECT_EQ(e.rfind("box", 0), std::string::npos) << e;
}

}  // namespace
