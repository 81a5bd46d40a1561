// The queue controller: state transitions and what the info zone is told, on
// a recording control window (8000) with a recording info zone (8002). Player
// threads are replaced by a recorder of their tickets and files.
#include "queue/handlecmd.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/tunewell.h"
#include "platform/core/backend.h"
#include "platform/core/media.h"
#include "platform/dos/thread.h"
#include "resources/ids.h"
#include "settings/settings.h"
#include "tests/support/recorder.h"
#include "tests/support/tempdir.h"

using twtest::Rec;
using twtest::Recorder;

namespace {

constexpr ULONG kMainId = 8000;
constexpr ULONG kViewId = 8100;

// ---- Player threads: each records its ticket and file string -------------------
struct Start {
  ULONG ulTicket;
  std::string strFile;
};
std::mutex g_startLock;
std::condition_variable g_startCv;
std::vector<Start> g_starts;

void RecordStart(ULONG_PTR p) {
  auto* pStart = reinterpret_cast<SESSION_START*>(p);
  Start start{pStart->ulTicket, pStart->strFile};
  FreeSessionStart(pStart);
  // Notified under the lock, so a waiter that goes on (and may end the
  // process) only does so once this thread is done with both.
  std::lock_guard g(g_startLock);
  g_starts.push_back(std::move(start));
  g_startCv.notify_all();
}

// ---- Expected info zone messages ---------------------------------------------------
Rec Pos(uintptr_t n) {
  return {ID_INFOZONE, IZM_SETQUECUR, n, 0, true};
}
Rec Tot(uintptr_t n) {
  return {ID_INFOZONE, IZM_SETQUETOT, n, 0, true};
}
Rec Song(const char* psz) {
  return {ID_INFOZONE, IZM_SETSONG, 0, 0, true, psz, ""};
}
Rec Idle() {
  return Song("");
}
Rec Stopped() {
  return {ID_INFOZONE, IZM_STOPPED, 0, 0, true};
}

std::string FileString(int n) {
  return "\"C:\\m\\" + std::to_string(n) + ".mp3";
}

HWND hwndMain = 0;

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    pfnPlayerThread = RecordStart;
    hwndMain = Recorder::Create(HWND_OBJECT, kMainId);
    Recorder::Create(hwndMain, ID_INFOZONE, hwndMain);
    SetControlWindow(hwndMain);
    hwndQueView = 0;
    pidSession = 0;
    SetDefaultOptions();
    tw::setMessageBoxAnswerer([this](const tw::MessageBoxRequest& r) {
      boxes.push_back(r);
      return ULONG(MBID_OK);
    });
    // Whatever the last test left: carry out its deletions, then empty.
    End();
    Cmd(CMD_STOP);
    Cmd(CMD_STOP);
    boxes.clear();
    ulBase = State().ulTicket;
    Recorder::Only({IZM_SETSONG, IZM_SETQUECUR, IZM_SETQUETOT, IZM_STOPPED, QVM_ADDSONG,
                    QVM_REMOVEALL, QVM_REMOVESONG, QVM_QUERYTARGET});
    Recorder::CaptureStrings(IZM_SETSONG);
    Recorder::Clear();
  }
  void TearDown() override {
    tw::setMessageBoxAnswerer({});
    hwndQueView = 0;
    Started();  // every thread of this test has run
  }

  static MRESULT Cmd(ULONG cmd, MPARAM mp = MPVOID) { return HandleCmd(hwndMain, mp, cmd); }
  static MRESULT Cmd(ULONG cmd, const std::string& s) {
    return HandleCmd(hwndMain, MPFROMP(s.c_str()), cmd);
  }
  static void End() { Cmd(CMD_ENDED, MPFROMLONG(State().ulTicket)); }
  static QUEUE_STATE State() {
    QUEUE_STATE s;
    QueryQueueState(&s);
    return s;
  }
  static LIST_DATA* Nth(int n) {  // 1-based
    LIST_DATA* p = rootSong;
    while (p && --n > 0) p = p->Next;
    return p;
  }
  static std::vector<std::string> Files() {
    std::vector<std::string> v;
    for (LIST_DATA* p = rootSong; p; p = p->Next) v.push_back(FNOnly(p->pszFile));
    return v;
  }
  static std::string Current() {
    LIST_DATA* p = static_cast<LIST_DATA*>(Cmd(CMD_CURSONG));
    return p ? FNOnly(p->pszFile) : "(none)";
  }
  // Files of the player threads started in this test, once all have run.
  std::vector<std::string> Started() {
    std::unique_lock lock(g_startLock);
    ULONG ulWant = State().ulTicket;
    EXPECT_TRUE(g_startCv.wait_for(lock, std::chrono::seconds(5),
                                   [&] { return g_starts.size() >= ulWant; }));
    std::vector<Start> starts = g_starts;  // threads run in any order
    std::sort(starts.begin(), starts.end(),
              [](const Start& a, const Start& b) { return a.ulTicket < b.ulTicket; });
    std::vector<std::string> v;
    for (const Start& s : starts)
      if (s.ulTicket > ulBase) v.push_back(FNOnly(s.strFile.c_str()));
    return v;
  }

  // n songs queued with "Auto Play" off: stopped at song 1.
  static void Fill(int n) {
    ULONG fAutoPlay = GenOptions.fAutoPlay;
    GenOptions.fAutoPlay = 0;
    for (int i = 1; i <= n; i++) Cmd(CMD_NEWSONG, FileString(i));
    GenOptions.fAutoPlay = fAutoPlay;
  }
  static void Stopped3() {  // stopped at song 3 of 5
    Fill(5);
    Cmd(CMD_NEXT);
    Cmd(CMD_NEXT);
  }
  static void Playing3() {  // song 3 of 5 plays
    Fill(5);
    Cmd(CMD_PLAYNOW, MPFROMLONG(2));
  }
  static void Switching4() {  // song 3 plays, song 4 is chosen
    Playing3();
    Cmd(CMD_NEXT);
  }

  twtest::Pm pm;
  ULONG ulBase = 0;
  std::vector<tw::MessageBoxRequest> boxes;
};

// ---- The state-transition table ------------------------------------------------------
TEST_F(Queue, EveryTransitionOfTheStateTable) {
  struct State0 {
    const char* pszName;
    void (*Reach)();
    ULONG ulStatus;
  };
  const State0 from[] = {{"empty", [] {}, QS_EMPTY},
                         {"stopped", Stopped3, QS_STOPPED},
                         {"playing", Playing3, QS_PLAYING},
                         {"switching", Switching4, QS_SWITCHING}};
  struct Row {
    ULONG cmd;
    ULONG want[4];  // from empty, stopped, playing, switching
  };
  const Row rows[] = {
      {CMD_NEWSONG, {QS_PLAYING, QS_STOPPED, QS_PLAYING, QS_SWITCHING}},
      {CMD_PLAYNOW, {QS_EMPTY, QS_PLAYING, QS_SWITCHING, QS_SWITCHING}},
      {CMD_INSERT, {QS_PLAYING, QS_STOPPED, QS_PLAYING, QS_SWITCHING}},
      {CMD_APPEND, {QS_PLAYING, QS_STOPPED, QS_PLAYING, QS_SWITCHING}},
      {CMD_DELETE, {QS_EMPTY, QS_STOPPED, QS_PLAYING, QS_SWITCHING}},
      {CMD_STOP, {QS_EMPTY, QS_EMPTY, QS_STOPPED, QS_STOPPED}},
      {CMD_NEXT, {QS_EMPTY, QS_STOPPED, QS_SWITCHING, QS_SWITCHING}},
      {CMD_PREVIOUS, {QS_EMPTY, QS_STOPPED, QS_SWITCHING, QS_SWITCHING}},
      {CMD_ENDED, {QS_EMPTY, QS_STOPPED, QS_PLAYING, QS_PLAYING}},
      {CMD_PLAY, {QS_EMPTY, QS_PLAYING, QS_PLAYING, QS_SWITCHING}},
      {CMD_CURSONG, {QS_EMPTY, QS_STOPPED, QS_PLAYING, QS_SWITCHING}},
  };
  const std::string strNew = FileString(9);
  for (const Row& row : rows) {
    for (int i = 0; i < 4; i++) {
      Cmd(CMD_STOP);
      Cmd(CMD_STOP);
      from[i].Reach();
      ASSERT_EQ(State().Status, from[i].ulStatus) << from[i].pszName;
      switch (row.cmd) {
        case CMD_NEWSONG:
        case CMD_INSERT:
        case CMD_APPEND: Cmd(row.cmd, strNew); break;
        case CMD_ENDED: End(); break;
        default: Cmd(row.cmd);
      }
      EXPECT_EQ(State().Status, row.want[i])
          << "command " << row.cmd << " from " << from[i].pszName;
    }
  }
}

// ---- Queuing --------------------------------------------------------------------------------
TEST_F(Queue, FirstSongWithAutoPlayOffIsShownStopped) {
  GenOptions.fAutoPlay = 0;
  Cmd(CMD_NEWSONG, FileString(1));
  EXPECT_MESSAGES("first song", {Pos(1), Tot(1), Stopped(), Song("1.mp3")});
  Recorder::Clear();
  Cmd(CMD_NEWSONG, FileString(2));
  EXPECT_MESSAGES("second song", {Tot(2)});
  EXPECT_TRUE(Started().empty());
  Recorder::Clear();
  Cmd(CMD_PLAY);
  EXPECT_MESSAGES("play", {Tot(2), Pos(1)});
  EXPECT_EQ(Started(), std::vector<std::string>{"1.mp3"});
}

TEST_F(Queue, FirstSongWithAutoPlayOnStartsAtOnce) {
  Cmd(CMD_NEWSONG, FileString(1));
  Cmd(CMD_NEWSONG, FileString(2));
  EXPECT_MESSAGES("first and second song", {Tot(1), Pos(1), Tot(2)});
  EXPECT_EQ(State().Status, ULONG(QS_PLAYING));
  EXPECT_EQ(Started(), std::vector<std::string>{"1.mp3"});
  std::lock_guard g(g_startLock);
  auto it = std::find_if(g_starts.begin(), g_starts.end(),
                         [](const Start& s) { return s.ulTicket == State().ulTicket; });
  ASSERT_NE(it, g_starts.end());
  EXPECT_EQ(it->strFile, FileString(1)) << "the thread gets the file string as queued";
}

TEST_F(Queue, NewActionDecidesWhereSongsGo) {
  struct {
    ULONG fNewAction;
    std::vector<std::string> order;
  } cases[] = {
      {1, {"1.mp3", "2.mp3", "3.mp3", "4.mp3"}},
      {2, {"1.mp3", "4.mp3", "3.mp3", "2.mp3"}},  // each right after the current song
      {3, {"1.mp3", "2.mp3", "3.mp3", "4.mp3"}},  // unknown value: appended
      {77, {"1.mp3", "2.mp3", "3.mp3", "4.mp3"}},
  };
  for (const auto& c : cases) {
    Cmd(CMD_STOP);
    Cmd(CMD_STOP);
    GenOptions.fNewAction = c.fNewAction;
    Recorder::Clear();
    Fill(4);
    EXPECT_EQ(Files(), c.order) << c.fNewAction;
    EXPECT_EQ(State().lQueSize, 4) << c.fNewAction;
    EXPECT_MESSAGES("four songs",
                    {Pos(1), Tot(1), Stopped(), Song("1.mp3"), Tot(2), Tot(3), Tot(4)});
    EXPECT_EQ(Current(), "1.mp3");
  }
  EXPECT_TRUE(Started().empty()) << "queuing into a queue that is not empty starts nothing";
}

TEST_F(Queue, NoQueuingReplacesTheQueue) {
  Playing3();
  GenOptions.fNewAction = 0;
  Recorder::Clear();
  Cmd(CMD_NEWSONG, FileString(9));
  EXPECT_MESSAGES("while playing", {Tot(1)});
  EXPECT_EQ(State().Status, ULONG(QS_SWITCHING));
  EXPECT_EQ(ulStopTicket.load(), State().ulTicket) << "the running session is told to stop";
  // Until the end notice no command may touch the freed songs (the sanitizer
  // build checks the reads).
  EXPECT_EQ(Current(), "(none)");
  for (ULONG cmd : {CMD_NEXT, CMD_PREVIOUS, CMD_DELETE, CMD_PLAY}) Cmd(cmd);
  Recorder::Clear();
  End();
  EXPECT_MESSAGES("end notice", {Tot(1), Pos(1)});
  EXPECT_EQ(Started(), (std::vector<std::string>{"3.mp3", "9.mp3"}));
  EXPECT_EQ(Current(), "9.mp3");

  Cmd(CMD_STOP);
  Recorder::Clear();
  Cmd(CMD_NEWSONG, FileString(8));
  EXPECT_MESSAGES("while stopped: the new song is current", {Pos(1), Song("8.mp3"), Tot(1)});
  EXPECT_EQ(State().Status, ULONG(QS_STOPPED));
  EXPECT_EQ(Files(), std::vector<std::string>{"8.mp3"});
}

TEST_F(Queue, InsertGoesAfterTheTargetRowOrTheCurrentSong) {
  Stopped3();
  Cmd(CMD_INSERT, FileString(6));  // view closed: after the current song
  HWND hwndView = Recorder::Create(HWND_OBJECT, kViewId);
  hwndQueView = hwndView;
  LIST_DATA* pTarget = nullptr;
  Recorder::Reply(QVM_QUERYTARGET, [&](HWND, MPARAM, MPARAM) { return MRFROMP(pTarget); });
  Cmd(CMD_INSERT, FileString(7));  // no target row: after the current song
  LIST_DATA stale{};
  pTarget = &stale;  // a row whose song is gone counts as none
  Cmd(CMD_INSERT, FileString(8));
  EXPECT_EQ(Files(), (std::vector<std::string>{"1.mp3", "2.mp3", "3.mp3", "8.mp3", "7.mp3", "6.mp3",
                                               "4.mp3", "5.mp3"}));
  pTarget = Nth(1);
  Recorder::Clear();
  Cmd(CMD_INSERT, FileString(9));
  LIST_DATA* pNew = Nth(2);
  EXPECT_MESSAGES("before the current song, which moves down one",
                  {Rec(kViewId, QVM_QUERYTARGET, 0, 0, true),
                   Rec(kViewId, QVM_ADDSONG, reinterpret_cast<uintptr_t>(pNew),
                       reinterpret_cast<uintptr_t>(Nth(1)), true),
                   Pos(4), Tot(9)});
  EXPECT_EQ(Current(), "3.mp3");
  EXPECT_EQ(State().lQueCur, 4);
}

// Songs inserted after rows before, at and after the current song, mixed
// with the other commands that move songs or the play: the position shown
// is always the shown song's place in the list.
TEST_F(Queue, PositionStaysRightThroughRunsOfInserts) {
  Fill(10);
  HWND hwndView = Recorder::Create(HWND_OBJECT, kViewId);
  hwndQueView = hwndView;
  LIST_DATA* pTarget = nullptr;
  Recorder::Reply(QVM_QUERYTARGET, [&](HWND, MPARAM, MPARAM) { return MRFROMP(pTarget); });
  auto shownPlace = [] {
    QUEUE_STATE s = State();
    const LIST_DATA* pShown = (s.Status == QS_SWITCHING && s.pSongList) ? s.pSongList : s.pCurSong;
    if (!pShown) return 0L;
    long lPos = 1;
    for (LIST_DATA* p = rootSong; p && p != pShown; p = p->Next) lPos++;
    return lPos;
  };
  unsigned seed = 12345;
  auto next = [&](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  int file = 100;
  for (int step = 0; step < 400; ++step) {
    int size = static_cast<int>(State().lQueSize);
    unsigned what = next(10);
    if (what < 4) {  // a run of songs after one row
      pTarget = what == 0 ? nullptr : Nth(1 + static_cast<int>(next(size)));
      for (unsigned k = next(4) + 1; k > 0; --k) Cmd(CMD_INSERT, FileString(file++));
    } else if (what == 4) {
      GenOptions.fNewAction = 2;  // after the current song
      Cmd(CMD_NEWSONG, FileString(file++));
      GenOptions.fNewAction = 1;
    } else if (what == 5) {
      Cmd(CMD_APPEND, FileString(file++));
    } else if (what == 6 && size > 3) {
      Cmd(CMD_REMOVE, MPFROMP(Nth(1 + static_cast<int>(next(size)))));
    } else if (what == 7) {
      Cmd(next(2) ? CMD_NEXT : CMD_PREVIOUS);
    } else if (what == 8) {
      Cmd(CMD_PLAYNOW, MPFROMLONG(next(size)));
    } else {
      if (State().Status == QS_SWITCHING || State().Status == QS_PLAYING)
        End();
      else
        Cmd(CMD_PLAY);
    }
    ASSERT_EQ(State().lQueCur, shownPlace()) << "step " << step << ", action " << what;
  }
}

// With songs queued and none current, the position lies before the first
// song: "Insert into Queue" (and an insert without a target row) puts the
// new song first, so that it plays next.
TEST_F(Queue, InsertWithoutACurrentSongGoesFirst) {
  for (bool fPlaying : {false, true}) {
    Cmd(CMD_STOP);
    Cmd(CMD_STOP);
    GenOptions.fNewAction = 1;
    Fill(3);
    if (fPlaying) Cmd(CMD_PLAY);
    Cmd(CMD_REMOVE, MPFROMP(Nth(1)));  // the current song
    ASSERT_EQ(Current(), "(none)");
    GenOptions.fNewAction = 2;
    Cmd(CMD_NEWSONG, FileString(8));
    Cmd(CMD_INSERT, FileString(9));
    EXPECT_EQ(Files(), (std::vector<std::string>{"9.mp3", "8.mp3", "2.mp3", "3.mp3"})) << fPlaying;
    EXPECT_EQ(State().lQueCur, 0) << fPlaying;
    if (fPlaying)
      End();
    else
      Cmd(CMD_PLAY);
    EXPECT_EQ(Started().back(), "9.mp3") << fPlaying;
    EXPECT_EQ(State().lQueCur, 1) << fPlaying;
  }
}

// ---- Play now, next and previous ------------------------------------------------------------
TEST_F(Queue, PlayNow) {
  Fill(5);
  Recorder::Clear();
  Cmd(CMD_PLAYNOW, MPFROMLONG(3));
  EXPECT_MESSAGES("from stopped: at once", {Tot(5), Idle(), Pos(4)});
  Recorder::Clear();
  Cmd(CMD_PLAYNOW, MPFROMLONG(1));
  EXPECT_MESSAGES("while playing: after the end notice", {Tot(5)});
  EXPECT_EQ(State().Status, ULONG(QS_SWITCHING));
  Recorder::Clear();
  End();
  EXPECT_MESSAGES("end notice", {Tot(5), Pos(2)});
  Recorder::Clear();
  for (uintptr_t i : {uintptr_t(5), uintptr_t(1) << 40}) Cmd(CMD_PLAYNOW, MPFROMP(i));
  EXPECT_MESSAGES("outside the queue: nothing", {});
  EXPECT_EQ(State().Status, ULONG(QS_PLAYING));
  EXPECT_EQ(Started(), (std::vector<std::string>{"4.mp3", "2.mp3"}));
}

TEST_F(Queue, NextAndPreviousInEveryState) {
  struct {
    const char* pszCase;
    void (*Reach)();
    std::vector<ULONG> cmds;
    std::vector<Rec> want;
    ULONG ulStatus;
    const char* pszCurrent;
    std::vector<std::string> started;  // after the end notice, when playing
  } cases[] = {
      {"empty: next", [] {}, {CMD_NEXT, CMD_PREVIOUS}, {}, QS_EMPTY, "(none)", {}},
      {"stopped: next", Stopped3, {CMD_NEXT}, {Pos(4), Song("4.mp3")}, QS_STOPPED, "4.mp3", {}},
      {"stopped: previous",
       Stopped3,
       {CMD_PREVIOUS},
       {Pos(2), Song("2.mp3")},
       QS_STOPPED,
       "2.mp3",
       {}},
      {"stopped at the first: previous",
       [] { Fill(2); },
       {CMD_PREVIOUS},
       {},
       QS_STOPPED,
       "1.mp3",
       {}},
      {"playing: next twice",
       Playing3,
       {CMD_NEXT, CMD_NEXT},
       {Tot(5), Tot(5)},
       QS_SWITCHING,
       "3.mp3",
       {"3.mp3", "5.mp3"}},
      {"playing: previous twice",
       Playing3,
       {CMD_PREVIOUS, CMD_PREVIOUS},
       {Tot(5), Tot(5)},
       QS_SWITCHING,
       "3.mp3",
       {"3.mp3", "1.mp3"}},
      {"playing the last: next",
       [] {
         Fill(2);
         Cmd(CMD_PLAYNOW, MPFROMLONG(1));
       },
       {CMD_NEXT},
       {},
       QS_PLAYING,
       "2.mp3",
       {}},
      {"playing the first: previous",
       [] {
         Fill(2);
         Cmd(CMD_PLAY);
       },
       {CMD_PREVIOUS},
       {},
       QS_PLAYING,
       "1.mp3",
       {}},
      {"switching: next past the end",
       Switching4,
       {CMD_NEXT, CMD_NEXT},
       {Tot(5)},
       QS_SWITCHING,
       "3.mp3",
       {"3.mp3", "5.mp3"}},
  };
  for (const auto& c : cases) {
    Cmd(CMD_STOP);
    Cmd(CMD_STOP);
    c.Reach();
    ULONG ulFirst = State().ulTicket;
    Recorder::Clear();
    for (ULONG cmd : c.cmds) Cmd(cmd);
    EXPECT_MESSAGES(c.pszCase, c.want);
    EXPECT_EQ(State().Status, c.ulStatus) << c.pszCase;
    EXPECT_EQ(Current(), c.pszCurrent) << c.pszCase;
    if (!c.started.empty()) {
      EXPECT_EQ(ulStopTicket.load(), State().ulTicket) << c.pszCase;
      End();
      EXPECT_EQ(State().ulTicket, ulFirst + 1) << c.pszCase;
      std::vector<std::string> all = Started();
      EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), c.started) << c.pszCase;
    }
  }
}

// ---- The end of a session -------------------------------------------------------------------
TEST_F(Queue, EndNoticeMovesOnAndTheLastSongFollowsTheOptions) {
  Fill(2);
  Cmd(CMD_PLAY);
  Recorder::Clear();
  End();
  EXPECT_MESSAGES("next song", {Tot(2), Pos(2)});
  struct {
    ULONG fQueueLooping, fAutoClearQue;
    std::vector<Rec> want;
    ULONG ulStatus;
    const char* pszCurrent;
  } cases[] = {
      {1, 0, {Tot(2), Pos(1)}, QS_PLAYING, "1.mp3"},
      {1, 1, {Tot(2), Pos(1)}, QS_PLAYING, "1.mp3"},
      {0, 1, {Idle(), Pos(0), Tot(0)}, QS_EMPTY, "(none)"},
      {0, 0, {Stopped(), Pos(1), Song("1.mp3"), Tot(2)}, QS_STOPPED, "1.mp3"},
      {2, 2, {Stopped(), Pos(1), Song("1.mp3"), Tot(2)}, QS_STOPPED, "1.mp3"},  // only 1 is on
  };
  for (const auto& c : cases) {
    Cmd(CMD_STOP);
    Cmd(CMD_STOP);
    Fill(2);
    Cmd(CMD_PLAYNOW, MPFROMLONG(1));
    GenOptions.fQueueLooping = c.fQueueLooping;
    GenOptions.fAutoClearQue = c.fAutoClearQue;
    Recorder::Clear();
    End();
    std::string what =
        "loop " + std::to_string(c.fQueueLooping) + ", clear " + std::to_string(c.fAutoClearQue);
    EXPECT_MESSAGES(what, c.want);
    EXPECT_EQ(State().Status, c.ulStatus) << what;
    EXPECT_EQ(Current(), c.pszCurrent) << what;
  }
}

// "Loop Queue" over players that all end at once: the first wrap loops; a
// whole pass after it in which no session lasted a second stops the queue
// at the first song, also with "Auto Clear Queue" on, and keeps its songs.
// One session of a second, or a command that moves the play, keeps it
// looping.
TEST_F(Queue, LoopEndsAfterAWholePassInWhichNothingPlayed) {
  long long llNow = 0;  // hundredths of a second
  tw::dos::SetClockForTests([&](DATETIME* dt) {
    *dt = DATETIME{};
    dt->year = 2026;
    dt->month = 12;
    dt->day = static_cast<UCHAR>(20 + llNow / 8640000);
    dt->hours = static_cast<UCHAR>(llNow / 360000 % 24);
    dt->minutes = static_cast<UCHAR>(llNow / 6000 % 60);
    dt->seconds = static_cast<UCHAR>(llNow / 100 % 60);
    dt->hundredths = static_cast<UCHAR>(llNow % 100);
  });
  GenOptions.fQueueLooping = 1;
  GenOptions.fAutoClearQue = 1;
  // Ends the playing session after it ran for this many hundredths.
  auto EndAfter = [&](long long llFor) {
    llNow += llFor;
    End();
  };
  struct {
    const char* what;
    long long llStart;
    std::function<void()> secondPass;  // song 1 of 3 plays; the pass up to its last song
    ULONG ulStatus;
  } cases[] = {
      {"nothing played", 0, [&] { EndAfter(5), EndAfter(5); }, QS_STOPPED},
      {"one song played a second", 0, [&] { EndAfter(5), EndAfter(100); }, QS_PLAYING},
      {"Next during the pass", 0,
       [&] {
         Cmd(CMD_NEXT);
         EndAfter(5);  // the stopped session's end starts song 2
         EndAfter(5);
       },
       QS_PLAYING},
      {"across midnight", 8640000 - 22, [&] { EndAfter(5), EndAfter(5); }, QS_STOPPED},
  };
  for (const auto& c : cases) {
    llNow = c.llStart;
    Cmd(CMD_STOP);
    Cmd(CMD_STOP);
    Fill(3);
    Cmd(CMD_PLAY);
    for (int i = 0; i < 3; i++) EndAfter(5);  // the first wrap loops, whatever played
    ASSERT_EQ(State().Status, QS_PLAYING) << c.what;
    ASSERT_EQ(State().lQueCur, 1) << c.what;
    c.secondPass();
    ASSERT_EQ(State().lQueCur, 3) << c.what;
    Recorder::Clear();
    EndAfter(5);
    EXPECT_EQ(State().Status, c.ulStatus) << c.what;
    EXPECT_EQ(State().lQueCur, 1) << c.what;
    EXPECT_EQ(Files().size(), 3u) << c.what;
    if (c.ulStatus == QS_STOPPED) {
      EXPECT_MESSAGES(c.what, {Stopped(), Pos(1), Song("1.mp3"), Tot(3)});
    }
  }
  tw::dos::SetClockForTests(nullptr);
}

TEST_F(Queue, StopTwice) {
  Playing3();
  Recorder::Clear();
  Cmd(CMD_STOP);
  EXPECT_MESSAGES("stop while playing", {Stopped(), Tot(5)});
  EXPECT_EQ(State().lQueCur, 3);
  EXPECT_EQ(ulStopTicket.load(), State().ulTicket);
  Recorder::Clear();
  End();
  EXPECT_MESSAGES("its end notice starts nothing", {Tot(5)});
  Recorder::Clear();
  Cmd(CMD_STOP);
  EXPECT_MESSAGES("stop while stopped", {Idle(), Pos(0), Tot(0), Tot(0)});
  EXPECT_EQ(rootSong, nullptr);
  EXPECT_EQ(Started(), std::vector<std::string>{"3.mp3"});
}

TEST_F(Queue, DroppedChoiceGivesThePositionBackToTheCurrentSong) {
  Switching4();
  Recorder::Clear();
  Cmd(CMD_APPEND, FileString(6));
  EXPECT_MESSAGES("append while switching", {Pos(3), Tot(6)});
  Recorder::Clear();
  End();
  EXPECT_MESSAGES("nothing was chosen: stopped", {Stopped(), Tot(6)});
  EXPECT_EQ(State().Status, ULONG(QS_STOPPED));

  Cmd(CMD_PLAY);
  Cmd(CMD_NEXT);
  Recorder::Clear();
  Cmd(CMD_STOP);
  EXPECT_MESSAGES("stop while switching", {Stopped(), Pos(3), Tot(6)});
  EXPECT_EQ(Current(), "3.mp3");
}

// A late end notice (of a session stopped and followed by a newer one) never
// ends, advances or deletes for the song that runs now, and a Stop reaches a
// session whose thread has not started it yet.
TEST_F(Queue, EndNoticesBelongToTheirSessions) {
  Fill(3);
  Cmd(CMD_PLAY);
  ULONG ulFirst = State().ulTicket;
  Cmd(CMD_STOP);
  EXPECT_EQ(ulStopTicket.load(), ulFirst) << "stops the session even before it has started";
  Cmd(CMD_PLAY);
  EXPECT_LT(ulStopTicket.load(), State().ulTicket) << "the new session runs";
  Recorder::Clear();
  Cmd(CMD_ENDED, MPFROMLONG(ulFirst));
  EXPECT_MESSAGES("late notice", {});
  EXPECT_EQ(State().Status, ULONG(QS_PLAYING));
  EXPECT_EQ(Current(), "1.mp3");
  End();
  EXPECT_EQ(Current(), "2.mp3");
  EXPECT_EQ(Started(), (std::vector<std::string>{"1.mp3", "1.mp3", "2.mp3"}));
}

// A player thread reports a failed start as Stop with its ticket: the report
// of the newest session stops the queue; a report that comes after the user
// stopped (its message box was still up) leaves the stopped queue alone.
TEST_F(Queue, FailureReportsBelongToTheirSessions) {
  Fill(3);
  Cmd(CMD_PLAY);
  ULONG ulFirst = State().ulTicket;
  Cmd(CMD_STOP, MPFROMLONG(ulFirst));
  EXPECT_EQ(State().Status, ULONG(QS_STOPPED));
  Cmd(CMD_PLAY);
  ULONG ulSecond = State().ulTicket;
  Cmd(CMD_STOP);                        // the user
  Cmd(CMD_STOP, MPFROMLONG(ulSecond));  // the late report
  EXPECT_EQ(State().Status, ULONG(QS_STOPPED));
  EXPECT_EQ(Files().size(), 3u) << "the late report did not empty the queue";
  EXPECT_EQ(Current(), "1.mp3");

  // No end notice follows a failed start: a report of a session that was
  // told to stop ends it as the notice would, so the chosen song starts.
  Cmd(CMD_PLAY);
  ULONG ulThird = State().ulTicket;
  Cmd(CMD_NEXT);
  ASSERT_EQ(State().Status, ULONG(QS_SWITCHING));
  Cmd(CMD_STOP, MPFROMLONG(ulThird));
  EXPECT_EQ(State().Status, ULONG(QS_PLAYING));
  EXPECT_EQ(State().ulTicket, ulThird + 1);
  EXPECT_EQ(Current(), "2.mp3");
  EXPECT_EQ(Started().back(), "2.mp3");
}

// ---- Removing songs ---------------------------------------------------------------------------
TEST_F(Queue, RemovingSongs) {
  struct {
    const char* pszCase;
    void (*Reach)();
    int nRemove;
    std::vector<Rec> want;
    const char* pszCurrent;
    std::vector<Rec> wantAtEnd;  // the end notice that follows, if any
    const char* pszStarted;
  } cases[] = {
      {"before the current song", Playing3, 1, {Tot(4), Pos(2)}, "3.mp3", {}, nullptr},
      {"after the current song", Playing3, 5, {Tot(4), Pos(3)}, "3.mp3", {}, nullptr},
      {"the playing song", Playing3, 3, {Tot(4), Pos(2)}, "2.mp3", {Tot(4), Pos(3)}, "4.mp3"},
      {"the first, playing",
       [] {
         Fill(3);
         Cmd(CMD_PLAY);
       },
       1,
       {Tot(2), Pos(0)},
       "(none)",
       {Tot(2), Pos(1)},
       "2.mp3"},
      {"the last, playing",
       [] {
         Fill(2);
         Cmd(CMD_PLAYNOW, MPFROMLONG(1));
       },
       2,
       {Tot(1), Pos(1)},
       "1.mp3",
       {Stopped(), Pos(1), Song("1.mp3"), Tot(1)},
       nullptr},
      {"the only song, playing",
       [] {
         Fill(1);
         Cmd(CMD_PLAY);
       },
       1,
       {Tot(0), Pos(0)},
       "(none)",
       {Idle(), Pos(0), Tot(0)},
       nullptr},
      {"the stopped song", Stopped3, 3, {Tot(4), Pos(2), Song("2.mp3")}, "2.mp3", {}, nullptr},
      {"the only song, stopped",
       [] { Fill(1); },
       1,
       {Tot(0), Pos(0), Idle()},
       "(none)",
       {},
       nullptr},
      {"the chosen song", Switching4, 4, {Tot(4), Pos(4)}, "3.mp3", {Tot(4), Pos(4)}, "5.mp3"},
      {"between current and chosen",
       [] {
         Switching4();
         Cmd(CMD_PREVIOUS);
         Cmd(CMD_PREVIOUS);
       },
       1,
       {Tot(4), Pos(1)},
       "3.mp3",
       {Tot(4), Pos(1)},
       "2.mp3"},
  };
  for (const auto& c : cases) {
    Cmd(CMD_STOP);
    Cmd(CMD_STOP);
    GenOptions.fAutoClearQue = 0;
    c.Reach();
    ULONG ulTicket = State().ulTicket;
    LIST_DATA* pSong = Nth(c.nRemove);
    BOOL fCurrent = pSong == Cmd(CMD_CURSONG);
    Recorder::Clear();
    Cmd(CMD_REMOVE, MPFROMP(pSong));
    EXPECT_MESSAGES(c.pszCase, c.want);
    EXPECT_EQ(Current(), c.pszCurrent) << c.pszCase;
    EXPECT_EQ(State().lQueSize, static_cast<LONG>(Files().size())) << c.pszCase;
    if (fCurrent && State().Status != QS_STOPPED && State().Status != QS_EMPTY) {
      EXPECT_EQ(ulStopTicket.load(), ulTicket) << c.pszCase;
    }
    if (!c.wantAtEnd.empty()) {
      Recorder::Clear();
      End();
      EXPECT_MESSAGES(std::string(c.pszCase) + ", end notice", c.wantAtEnd);
      if (c.pszStarted) {
        EXPECT_EQ(Started().back(), c.pszStarted) << c.pszCase;
      }
      EXPECT_EQ(State().ulTicket, ulTicket + (c.pszStarted ? 1 : 0)) << c.pszCase;
    }
  }
  Recorder::Clear();
  LIST_DATA stranger{};
  Cmd(CMD_REMOVE, MPFROMP(&stranger));
  Cmd(CMD_REMOVE);
  EXPECT_MESSAGES("a song not in the list", {});
}

// The desktop's media controls while the playing song is removed: they name
// no song until its session has ended and the next one starts, never the
// song before it, which is current now but does not play.
struct QuietBus : tw::media::MediaBus {
  bool open(const std::string&) override { return true; }
  void changed(unsigned) override {}
  void close() override {}
};
TEST_F(Queue, MediaControlsNeverNameTheSongBeforeARemovedPlayingOne) {
  tw::media::setMediaBus(std::make_unique<QuietBus>());
  MEDIASETUP setup = {};
  setup.pszName = "tunewell-test";
  ASSERT_TRUE(WinMediaOpen(hwndMain, &setup));
  Playing3();
  EXPECT_EQ(tw::media::Current().title, "3.mp3");
  Cmd(CMD_REMOVE, MPFROMP(Nth(3)));
  EXPECT_TRUE(tw::media::Current().playing);
  EXPECT_EQ(tw::media::Current().title, "") << "2.mp3 does not play";
  EXPECT_EQ(tw::media::Current().track, 0u);
  End();
  EXPECT_EQ(tw::media::Current().title, "4.mp3");
  Cmd(CMD_STOP);
  Cmd(CMD_REMOVE, MPFROMP(Nth(3)));  // the current song, while stopped
  EXPECT_EQ(tw::media::Current().title, "2.mp3");
  WinMediaClose();
  tw::media::setMediaBus(nullptr);
}

TEST_F(Queue, RemovingTellsAnOpenViewOfTheOneRow) {
  Stopped3();
  hwndQueView = Recorder::Create(HWND_OBJECT, kViewId);
  LIST_DATA* pSong = Nth(1);
  Recorder::Clear();
  Cmd(CMD_REMOVE, MPFROMP(pSong));
  EXPECT_MESSAGES(
      "the second of five, while the third is current",
      {Tot(4), Rec(kViewId, QVM_REMOVESONG, reinterpret_cast<uintptr_t>(pSong), 0, true), Pos(2)});
}

TEST_F(Queue, PlayWithoutACurrentSongStartsTheFirst) {
  Fill(3);
  Cmd(CMD_REMOVE, MPFROMP(Nth(1)));
  ASSERT_EQ(Current(), "(none)");
  Recorder::Clear();
  Cmd(CMD_PLAY);
  EXPECT_MESSAGES("play", {Tot(2), Pos(1)});
  EXPECT_EQ(Started(), std::vector<std::string>{"2.mp3"});
}

// ---- Deleting files ----------------------------------------------------------------------
class Deletion : public Queue {
 protected:
  void SetUp() override {
    Queue::SetUp();
    if (DosDelete("C:\\tw-no-such-dir\\no-such-file") == ERROR_INVALID_FUNCTION)
      GTEST_SKIP() << "DosDelete is not there yet";
    dir = tmp.path();
  }
  // A file of the test's directory: created, and queued as a file string.
  std::string Make(const std::string& name) {
    std::ofstream(dir + "/" + name) << "x";
    return FileStringOf(name);
  }
  std::string FileStringOf(const std::string& name) {
    std::string s = "\"C:" + dir + "/" + name;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir + "/" + name); }
  // The Delete command of the control window: mark, then remove.
  static void Delete() {
    MPARAM pSong = Cmd(CMD_CURSONG);
    Cmd(CMD_DELETE);
    Cmd(CMD_REMOVE, pSong);
  }
  twtest::TempDir tmp;
  std::string dir;
};

TEST_F(Deletion, EveryConfirmedDeletionWaitsForTheNextEndNotice) {
  GenOptions.fAutoPlay = 0;
  for (const char* psz : {"1.mp3", "2.mp3", "3.mp3"}) Cmd(CMD_NEWSONG, Make(psz));
  Cmd(CMD_NEXT);
  Delete();  // 2.mp3
  Delete();  // 1.mp3, before any end notice
  EXPECT_EQ(State().cDelPending, 2u);
  EXPECT_TRUE(Exists("1.mp3") && Exists("2.mp3")) << "deleted only once a session has ended";
  Cmd(CMD_PLAY);
  End();
  EXPECT_FALSE(Exists("1.mp3"));
  EXPECT_FALSE(Exists("2.mp3"));
  EXPECT_TRUE(Exists("3.mp3"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(State().cDelPending, 0u);
}

TEST_F(Deletion, LateEndNoticeDeletesOnlyWhatWaitedForItsSession) {
  GenOptions.fAutoPlay = 0;
  for (const char* psz : {"1.mp3", "2.mp3", "3.mp3"}) Cmd(CMD_NEWSONG, Make(psz));
  Cmd(CMD_PLAY);
  ULONG ulFirst = State().ulTicket;
  Cmd(CMD_STOP);
  Delete();  // 1.mp3, whose session is still ending
  Cmd(CMD_PLAY);
  Delete();  // 2.mp3 while it plays
  Cmd(CMD_ENDED, MPFROMLONG(ulFirst));
  EXPECT_FALSE(Exists("1.mp3"));
  EXPECT_TRUE(Exists("2.mp3")) << "its player may still hold it";
  Recorder::Clear();
  End();
  EXPECT_FALSE(Exists("2.mp3"));
  EXPECT_MESSAGES("the queue goes on with the song that followed", {Tot(1), Pos(1)});
  EXPECT_EQ(Started(), (std::vector<std::string>{"1.mp3", "2.mp3", "3.mp3"}));
}

TEST_F(Deletion, FailuresAreReportedEachInItsOwnBox) {
  GenOptions.fAutoPlay = 0;
  Cmd(CMD_NEWSONG, Make("gone.mp3"));
  std::filesystem::create_directory(dir + "/dir.mp3");
  Cmd(CMD_NEWSONG, FileStringOf("dir.mp3"));
  Delete();
  Cmd(CMD_NEXT);
  Delete();
  std::filesystem::remove(dir + "/gone.mp3");
  End();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text,
            "Unable to delete, delete error = 2..\n(Have you deleted the file already?)");
  EXPECT_TRUE(boxes[1].text.starts_with("Unable to delete, delete error = ")) << boxes[1].text;
  EXPECT_TRUE(boxes[1].text.ends_with("..\n(Have you deleted the file already?)")) << boxes[1].text;
  EXPECT_TRUE(Exists("dir.mp3"));
  for (const auto& box : boxes) {
    EXPECT_EQ(box.caption, "Tunewell: Error!");
    EXPECT_EQ(box.hwndParent, HWND_DESKTOP);
    EXPECT_EQ(box.hwndOwner, hwndMain);
    EXPECT_EQ(box.idWindow, 0u);
    EXPECT_EQ(box.flStyle, ULONG(MB_OK | MB_MOVEABLE));
  }
  EXPECT_EQ(State().cDelPending, 0u) << "dropped whatever the result";
}

}  // namespace
