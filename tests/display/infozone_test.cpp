// The info zone's procedure without a toolkit: what it passes on to the
// control window, and what it draws (the null backend's record), also when
// another thread sends it a song.
#include "display/infozone.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/dos/thread.h"
#include "platform/null/gfxlog.h"
#include "resources/ids.h"
#include "resources/strings.h"
#include "settings/settings.h"
#include "tests/support/recorder.h"

using twtest::Rec;
using twtest::Recorder;

namespace {

const ULONG idMain = 1;

// The texts drawn by one kind of call, in order.
std::vector<std::string> Texts(const std::vector<tw::nullgfx::GfxCall>& calls, const char* call) {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.call == call) out.push_back(c.text);
  return out;
}

class InfoZone : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::Reset();
    Recorder::Register(pm.hab);
    WinRegisterClass(pm.hab, INFOZONE_CLASS, fnInfoZone, CS_SYNCPAINT, 0);
    hwndMain = Recorder::Create(HWND_DESKTOP, idMain);
    hwndIZ = WinCreateWindow(hwndMain, INFOZONE_CLASS, "", WS_VISIBLE, 6, 42, 313, 62, hwndMain,
                             HWND_TOP, ID_INFOZONE, nullptr, nullptr);
    ASSERT_NE(hwndIZ, 0u);
    WinStopTimer(pm.hab, hwndIZ, 0);
    twtest::Pump(pm.hab);
    Recorder::Clear();
    tw::nullgfx::TakeCalls();
  }
  void TearDown() override {
    WinDestroyWindow(hwndMain);
    twtest::Pump(pm.hab);
  }

  twtest::Pm pm;
  HWND hwndMain = 0;
  HWND hwndIZ = 0;
};

TEST_F(InfoZone, PassesDropsDragsAndItsMenuToTheControlWindow) {
  for (ULONG msg : {ULONG(DM_DROP), ULONG(WM_BUTTON1MOTIONSTART), ULONG(WM_BUTTON2MOTIONSTART),
                    ULONG(WM_CONTEXTMENU)}) {
    Recorder::Clear();
    WinSendMsg(hwndIZ, msg, MPFROMLONG(0x11), MPFROMLONG(0x22));
    EXPECT_MESSAGES("message " + std::to_string(msg), {{idMain, msg, 0x11, 0x22, true}});
  }
  Recorder::Clear();
  MRESULT r = WinSendMsg(hwndIZ, DM_DRAGOVER, MPFROMLONG(0x11), 0);
  EXPECT_EQ(SHORT1FROMMR(r), DOR_DROP);
  EXPECT_MESSAGES("a drag over the zone stays there", {});
}

TEST_F(InfoZone, ASongIsDrawnIntoTheStripAndItsPlayerBelow) {
  WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP("Song One"), MPFROMP("mpg123"));
  auto calls = tw::nullgfx::TakeCalls();
  EXPECT_EQ(Texts(calls, "GpiCharStringPosAt"), std::vector<std::string>{"Song One"});
  EXPECT_EQ(Texts(calls, "WinDrawText"), std::vector<std::string>{"mpg123"});

  // No song: the version text and the idle credit.
  WinSendMsg(hwndIZ, IZM_SETSONG, 0, 0);
  calls = tw::nullgfx::TakeCalls();
  EXPECT_EQ(Texts(calls, "GpiCharStringPosAt"), std::vector<std::string>{szVersion});
  EXPECT_EQ(Texts(calls, "WinDrawText"), std::vector<std::string>{"Drop songs here"});
}

TEST_F(InfoZone, StoppedRepaintsTheWholeZoneFromItsQueue) {
  WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP("Song One"), MPFROMP("mpg123"));
  tw::nullgfx::TakeCalls();
  WinSendMsg(hwndIZ, IZM_STOPPED, 0, 0);
  EXPECT_TRUE(tw::nullgfx::TakeCalls().empty()) << "it only marks itself for painting";
  twtest::Pump(pm.hab);
  auto calls = tw::nullgfx::TakeCalls();
  ASSERT_FALSE(calls.empty());
  for (const auto& c : calls) {
    EXPECT_TRUE(c.hwnd == 0 || c.hwnd == hwndIZ) << c.call;
  }
  EXPECT_EQ(Texts(calls, "WinDrawText"), std::vector<std::string>{"mpg123"});
}

size_t Count(const std::vector<tw::nullgfx::GfxCall>& calls, const char* call) {
  size_t n = 0;
  for (const auto& c : calls) n += c.call == call;
  return n;
}

// While the time counts, a tick draws the colon and the four time cells only
// when the clock's second changed; the ticks between draw nothing.
TEST_F(InfoZone, TheTimeIsDrawnOnceASecond) {
  UCHAR ucSecond = 0;
  tw::dos::SetClockForTests([&](DATETIME* dt) {
    *dt = DATETIME{};
    dt->seconds = ucSecond;
  });
  WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP("short.mp3"), MPFROMP("mpg123"));
  for (int i = 0; i < 3; i++) {  // the lead-in, then 0:00
    ucSecond++;
    WinSendMsg(hwndIZ, WM_TIMER, 0, 0);
  }
  tw::nullgfx::TakeCalls();
  for (int second = 0; second < 3; second++) {
    for (int i = 0; i < 24; i++) WinSendMsg(hwndIZ, WM_TIMER, 0, 0);
    EXPECT_EQ(tw::nullgfx::TakeCalls().size(), 0u) << "ticks within second " << second;
    ucSecond++;
    WinSendMsg(hwndIZ, WM_TIMER, 0, 0);
    EXPECT_EQ(Count(tw::nullgfx::TakeCalls(), "WinDrawBitmap"), 5u) << "new second " << second;
  }
  tw::dos::SetClockForTests(nullptr);
}

// A name wider than the strip is drawn into it again only when the part in
// view reaches the strip's end (or, going back, its start): a few times a
// pass, never tick after tick.
TEST_F(InfoZone, AWideNameIsDrawnAFewTimesAPass) {
  GenOptions.fScrollingText = TRUE;
  std::string name;
  while (name.size() < 140) name += "Long Name ";
  WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP(name.c_str()), MPFROMP("mpg123"));
  POINTL box[TXTBOX_COUNT];
  HPS hps = WinGetPS(hwndIZ);
  GpiQueryTextBox(hps, LONG(name.size()), name.c_str(), TXTBOX_COUNT, box);
  WinReleasePS(hps);
  LONG cx = box[TXTBOX_BOTTOMRIGHT].x;
  ASSERT_GT(cx, 800);
  tw::nullgfx::TakeCalls();
  // Forward to cx - 300, back to -8, and forward a little.
  for (LONG i = 0; i < (cx - 300) + (cx - 300 + 8) + 20; ++i) WinSendMsg(hwndIZ, WM_TIMER, 0, 0);
  size_t draws = Count(tw::nullgfx::TakeCalls(), "GpiCharStringPosAt");
  EXPECT_GE(draws, 2u);
  EXPECT_LE(draws, size_t(2 * (cx / 240 + 1))) << "a text " << cx << " wide";
}

// A queue number that shows as before is not drawn again: past 99 every
// count shows 99, below 0 every one shows blanks.
TEST_F(InfoZone, QueueNumbersAreDrawnOnlyWhenWhatTheyShowChanges) {
  struct {
    ULONG msg;
    LONG value;
    size_t cells;  // cells drawn
  } steps[] = {
      {IZM_SETQUETOT, 98, 2},    {IZM_SETQUETOT, 99, 2}, {IZM_SETQUETOT, 100, 0},
      {IZM_SETQUETOT, 40000, 0}, {IZM_SETQUETOT, 99, 0}, {IZM_SETQUETOT, 7, 2},
      {IZM_SETQUECUR, 5, 2},     {IZM_SETQUECUR, 5, 0},  {IZM_SETQUECUR, -1, 2},
      {IZM_SETQUECUR, -7, 0},    {IZM_SETQUECUR, 0, 2},
  };
  for (const auto& st : steps) {
    WinSendMsg(hwndIZ, st.msg, MPFROMLONG(st.value), 0);
    EXPECT_EQ(Count(tw::nullgfx::TakeCalls(), "WinDrawBitmap"), st.cells) << st.value;
  }
  // A repaint draws them anew.
  WinInvalidateRect(hwndIZ, nullptr, FALSE);
  twtest::Pump(pm.hab);
  EXPECT_GE(Count(tw::nullgfx::TakeCalls(), "WinDrawBitmap"), 4u);
}

// Song after song with the same player: each change draws the new name;
// the status, the blank time and the player text are drawn again only when
// they change or something else drew over them (a tick's time, a repaint).
TEST_F(InfoZone, ASongChangeDrawsOnlyWhatChanged) {
  UCHAR ucSecond = 0;
  tw::dos::SetClockForTests([&](DATETIME* dt) {
    *dt = DATETIME{};
    dt->seconds = ucSecond;
  });
  struct {
    const char* step;
    PCSZ pszSong;
    PCSZ pszPlayer;
    size_t bitmaps;  // status, colon and time cells
    std::vector<std::string> players;
  } steps[] = {
      {"first song", "one.mp3", "mpg123", 6, {"mpg123"}},
      {"same player", "two.mp3", "mpg123", 0, {}},
      {"other player", "three.ogg", "ogg123", 0, {"ogg123"}},
      {"after the time showed", "four.ogg", "ogg123", 6, {"ogg123"}},
      {"after a repaint", "five.ogg", "ogg123", 6, {"ogg123"}},
      {"idle", nullptr, nullptr, 1, {"Drop songs here"}},
  };
  for (const auto& st : steps) {
    if (std::string(st.step) == "after the time showed")
      for (int i = 0; i < 3; i++) {  // the lead-in, then 0:00
        ucSecond++;
        WinSendMsg(hwndIZ, WM_TIMER, 0, 0);
      }
    if (std::string(st.step) == "after a repaint") {
      WinInvalidateRect(hwndIZ, nullptr, FALSE);
      twtest::Pump(pm.hab);
    }
    tw::nullgfx::TakeCalls();
    WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP(st.pszSong), MPFROMP(st.pszPlayer));
    auto calls = tw::nullgfx::TakeCalls();
    EXPECT_EQ(Texts(calls, "GpiCharStringPosAt"),
              std::vector<std::string>{st.pszSong ? st.pszSong : szVersion})
        << st.step;
    EXPECT_EQ(Count(calls, "WinDrawBitmap"), st.bitmaps) << st.step;
    EXPECT_EQ(Texts(calls, "WinDrawText"), st.players) << st.step;
  }
  tw::dos::SetClockForTests(nullptr);
}

// A player thread announces its song with a send; the zone draws on its own
// thread while the sender waits.
TEST_F(InfoZone, ASongSentFromAnotherThreadIsDrawnOnTheZonesThread) {
  std::thread player([&] {
    WinSendMsg(hwndIZ, IZM_SETSONG, MPFROMP("From afar"), MPFROMP("play"));
    WinPostMsg(hwndMain, WM_USER + 99, 0, 0);
  });
  Recorder::Only({WM_USER + 99});
  EXPECT_TRUE(twtest::PumpUntil(pm.hab, [] { return !Recorder::Log().empty(); }));
  player.join();
  auto calls = tw::nullgfx::TakeCalls();
  EXPECT_EQ(Texts(calls, "GpiCharStringPosAt"), std::vector<std::string>{"From afar"});
  EXPECT_EQ(Texts(calls, "WinDrawText"), std::vector<std::string>{"play"});
}

}  // namespace
