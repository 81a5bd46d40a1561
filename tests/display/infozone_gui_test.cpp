// The info zone on the Qt backend (offscreen): what it shows is read back from
// its pixels and compared with the glyph pictures and with a reference strip.
// The wall clock is the core's test clock and timer ticks are sent by hand,
// so nothing here waits for real seconds.
#include <QImage>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "platform/dos/thread.h"
#include "platform/qt/qtwin.h"
#include "queue/handlecmd.h"
#include "resources/ids.h"
#include "resources/strings.h"
#include "settings/settings.h"
#include "tests/support/recorder.h"

using twtest::Rec;
using twtest::Recorder;

namespace {

const ULONG idMain = 1;

// Glyph cells, lower-left corners in the info zone.
const POINTL pntTime[4] = {{216, 3}, {237, 3}, {268, 3}, {289, 3}};
const POINTL pntColon = {258, 3};
const POINTL pntQue[4] = {{162, 3}, {172, 3}, {192, 3}, {202, 3}};
const POINTL pntSlash = {182, 3};
const POINTL pntStatus = {162, 18};
const RECTL rclStrip = {3, 35, 310, 58};  // where the strip shows
const RECTL rclPlayer = {3, 3, 160, 25};

QImage Glyph(ULONG id) {
  return QImage(TwFindBitmap(id)).convertToFormat(QImage::Format_RGB32);
}

ULONG LargeId(int d) {
  return d == 0 ? BMP_NUM_0 : BMP_NUM_1 - (d - 1);
}
ULONG SmallId(int d) {
  return d == 0 ? BMP_SNUM_0 : BMP_SNUM_1 - (d - 1);
}

class InfoZone : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pm = new twtest::Pm;
    hab = pm->hab;
    WinRegisterClass(hab, INFOZONE_CLASS, fnInfoZone, CS_SYNCPAINT, 0);
  }
  static void TearDownTestSuite() {
    delete pm;
    pm = nullptr;
    hab = 0;
  }

  void SetUp() override {
    Recorder::Reset();
    GenOptions.fScrollingText = TRUE;
    tw::dos::SetClockForTests([this](DATETIME* dt) {
      *dt = DATETIME{};
      dt->seconds = clockSecond;
    });
    hwndMain = Recorder::Create(HWND_DESKTOP, idMain);
    WinSetWindowPos(hwndMain, HWND_TOP, 100, 100, 331, 108, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    hwndIZ = WinCreateWindow(hwndMain, INFOZONE_CLASS, "", WS_VISIBLE, 6, 42, 313, 62, hwndMain,
                             HWND_TOP, ID_INFOZONE, nullptr, nullptr);
    ASSERT_NE(hwndIZ, 0u);
    if (HandTicks()) WinStopTimer(hab, hwndIZ, 0);
    twtest::Pump(hab);
    Recorder::Clear();
  }
  // Most tests stop the window's own timer and tick by hand.
  virtual bool HandTicks() const { return true; }

  void TearDown() override {
    WinDestroyWindow(hwndMain);
    twtest::Pump(hab);
    tw::dos::SetClockForTests(nullptr);
  }

  // One timer tick; with fNewSecond the clock's second changes first.
  void Tick(bool fNewSecond = true) {
    if (fNewSecond) clockSecond = static_cast<UCHAR>((clockSecond + 1) % 60);
    WinSendMsg(hwndIZ, WM_TIMER, MPFROMSHORT(0), MPVOID);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  void Send(ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) {
    WinSendMsg(hwndIZ, msg, mp1, mp2);
  }
  void SetSong(PCSZ pszName, PCSZ pszPlayer) {
    Send(IZM_SETSONG, MPFROMP(pszName), MPFROMP(pszPlayer));
  }
  void Repaint() {
    WinInvalidateRect(hwndIZ, nullptr, FALSE);
    twtest::Pump(hab);
  }

  QImage Grab() const { return tw::qt::GrabWindow(hwndIZ).convertToFormat(QImage::Format_RGB32); }
  QRgb Pixel(const QImage& grab, LONG x, LONG y) const {
    return tw::qt::GrabPixel(grab, x, y) | 0xFF000000u;
  }

  // True when the cell at pnt shows the glyph exactly.
  bool Shows(const QImage& grab, POINTL pnt, ULONG id) const {
    QImage g = Glyph(id);
    if (g.isNull()) return false;
    for (int row = 0; row < g.height(); ++row)
      for (int col = 0; col < g.width(); ++col)
        if (Pixel(grab, pnt.x + col, pnt.y + g.height() - 1 - row) !=
            (g.pixel(col, row) | 0xFF000000u))
          return false;
    return true;
  }
  // The character a cell shows: a digit, _ for the blank cell, ? otherwise.
  char Large(const QImage& grab, POINTL pnt) const {
    if (Shows(grab, pnt, BMP_NUM_BLANK)) return '_';
    for (int d = 0; d <= 9; ++d)
      if (Shows(grab, pnt, LargeId(d))) return static_cast<char>('0' + d);
    return '?';
  }
  char Small(const QImage& grab, POINTL pnt) const {
    if (Shows(grab, pnt, BMP_SNUM_BLANK)) return '_';
    for (int d = 0; d <= 9; ++d)
      if (Shows(grab, pnt, SmallId(d))) return static_cast<char>('0' + d);
    return '?';
  }
  // "_1:05" with ':' for the lit colon, '.' for the dim one.
  std::string Time() const {
    QImage g = Grab();
    std::string s{Large(g, pntTime[0]), Large(g, pntTime[1]), '?', Large(g, pntTime[2]),
                  Large(g, pntTime[3])};
    s[2] = Shows(g, pntColon, BMP_COLON) ? ':' : Shows(g, pntColon, BMP_DCOLON) ? '.' : '?';
    return s;
  }
  // "_3/12"
  std::string Queue() const {
    QImage g = Grab();
    return {Small(g, pntQue[0]), Small(g, pntQue[1]), Shows(g, pntSlash, BMP_QUESLASH) ? '/' : '?',
            Small(g, pntQue[2]), Small(g, pntQue[3])};
  }
  std::string Status() const {
    QImage g = Grab();
    if (Shows(g, pntStatus, BMP_PLAYING)) return "PLAYING";
    if (Shows(g, pntStatus, BMP_STOPPED)) return "STOPPED";
    if (Shows(g, pntStatus, BMP_STATUS_BLANK)) return "blank";
    return "?";
  }
  bool PlayerFieldHasText() const {
    QImage g = Grab();
    for (LONG y = rclPlayer.yBottom; y < rclPlayer.yTop; ++y)
      for (LONG x = rclPlayer.xLeft; x < rclPlayer.xRight; ++x)
        if (Pixel(g, x, y) != 0xFF000000u) return true;
    return false;
  }

  // Width of a text as the info zone measures it.
  LONG Width(const std::string& s) const {
    HPS hps = WinGetPS(hwndIZ);
    POINTL aptl[TXTBOX_COUNT] = {};
    GpiQueryTextBox(hps, static_cast<LONG>(s.size()), s.c_str(), TXTBOX_COUNT, aptl);
    WinReleasePS(hps);
    return aptl[TXTBOX_BOTTOMRIGHT].x - aptl[TXTBOX_BOTTOMLEFT].x;
  }
  // A song name exactly cx pixels wide (empty when the font allows none).
  std::string NameOfWidth(LONG cx) const {
    const std::string base =
        "Quiet Evening Waltz for Strings, live at the Old Harbour Hall, "
        "second take with the full orchestra and choir, remastered";
    const std::string fill = " .il1|!";
    for (size_t n = base.size(); n > 0; --n) {
      std::string s = base.substr(0, n);
      if (Width(s) > cx) continue;
      std::vector<std::string> tries = {s};
      for (size_t len = 0; len <= 3; ++len) {
        std::vector<std::string> longer;
        for (const std::string& t : tries) {
          if (Width(t) == cx) return t;
          for (char c : fill) longer.push_back(t + c);
        }
        tries = std::move(longer);
      }
    }
    return {};
  }

  // The reference strip: the text drawn as the info zone draws it, in a
  // 550 x 24 bitmap of its own (or one cx wide).
  QImage ReferenceStrip(const std::string& text, LONG cx = 550) const {
    HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
    SIZEL size = {cx, 24};
    HPS hps = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIA_ASSOC);
    BITMAPINFOHEADER2 bmih = {};
    bmih.cbFix = sizeof bmih;
    bmih.cx = static_cast<ULONG>(cx);
    bmih.cy = 24;
    bmih.cPlanes = 1;
    bmih.cBitCount = 24;
    HBITMAP hbm = GpiCreateBitmap(hps, &bmih, 0, nullptr, nullptr);
    GpiSetBitmap(hps, hbm);
    GpiSetBackMix(hps, BM_OVERPAINT);
    GpiSetColor(hps, CLR_RED);
    GpiSetBackColor(hps, CLR_BLACK);
    POINTL start = {0, 7};
    RECTL rcl = {0, 0, cx, 24};
    GpiCharStringPosAt(hps, &start, &rcl, CHS_OPAQUE, static_cast<LONG>(text.size()), text.c_str(),
                       nullptr);
    QImage img = tw::qt::BitmapImage(hbm).convertToFormat(QImage::Format_RGB32);
    GpiSetBitmap(hps, NULLHANDLE);
    GpiDeleteBitmap(hbm);
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
    return img;
  }
  // True when the window's strip shows the reference from offset x; columns
  // outside the strip bitmap must be black.
  bool StripAt(const QImage& grab, const QImage& ref, LONG x) const {
    for (LONG y = rclStrip.yBottom; y < rclStrip.yTop; ++y) {
      int row = ref.height() - 1 - static_cast<int>(y - rclStrip.yBottom);
      for (LONG wx = rclStrip.xLeft; wx < rclStrip.xRight; ++wx) {
        LONG sx = x + (wx - rclStrip.xLeft);
        QRgb want =
            (sx < 0 || sx >= ref.width()) ? 0xFF000000u : (ref.pixel(int(sx), row) | 0xFF000000u);
        if (Pixel(grab, wx, y) != want) return false;
      }
    }
    return true;
  }
  // The offset the strip shows, searched near the expected one; -999 if none.
  LONG Offset(const QImage& ref, LONG xNear) const {
    QImage g = Grab();
    for (LONG d = 0; d <= 3; ++d) {
      if (StripAt(g, ref, xNear + d)) return xNear + d;
      if (d && StripAt(g, ref, xNear - d)) return xNear - d;
    }
    return -999;
  }

  static twtest::Pm* pm;
  UCHAR clockSecond = 30;
  HWND hwndMain = 0;
  HWND hwndIZ = 0;
};
twtest::Pm* InfoZone::pm = nullptr;

TEST_F(InfoZone, AfterCreationShowsTheIdleTexts) {
  EXPECT_EQ(Time(), "__.__");
  EXPECT_EQ(Status(), "blank");
  EXPECT_TRUE(PlayerFieldHasText());
  QImage ref = ReferenceStrip(szVersion);
  EXPECT_EQ(Offset(ref, 0), 0);
  Ticks(3);  // idle: nothing counts, nothing scrolls
  EXPECT_EQ(Time(), "__.__");
  EXPECT_EQ(Offset(ref, 0), 0);
}

TEST_F(InfoZone, ElapsedTimeDigits) {
  SetSong("song.mp3", "mpg123");
  EXPECT_EQ(Status(), "PLAYING");
  EXPECT_EQ(Time(), "__.__");  // lead-in: -2
  Ticks(2);                    // -1, 0
  const struct {
    long seconds;
    const char* shows;
  } cases[] = {{0, "_0:00"},    {1, "_0.01"},    {59, "_0.59"},   {60, "_1:00"},
               {599, "_9.59"},  {600, "10:00"},  {3601, "60.01"}, {5999, "99.59"},
               {6000, "99:59"}, {6001, "99.59"}, {7200, "99:59"}};
  long now = 0;
  for (const auto& c : cases) {
    Ticks(int(c.seconds - now));
    now = c.seconds;
    EXPECT_EQ(Time(), c.shows) << "at " << c.seconds << " seconds";
  }
  Repaint();  // a repaint shows the same
  EXPECT_EQ(Time(), "99:59");
}

TEST_F(InfoZone, LeadInAndColonParity) {
  SetSong("song.mp3", "mpg123");
  EXPECT_EQ(Time(), "__.__");
  Repaint();  // at -2 the repaint lights the colon
  EXPECT_EQ(Time(), "__:__");
  Tick();  // -1: the timer leaves the cells alone
  EXPECT_EQ(Time(), "__:__");
  Tick(false);  // the clock's second has not changed: no count
  Repaint();
  EXPECT_EQ(Time(), "__.__");
  Tick();
  EXPECT_EQ(Time(), "_0:00");
  Tick();
  EXPECT_EQ(Time(), "_0.01");
  // Held-up ticks do not make up missed seconds: a jump of 5 counts once.
  clockSecond = static_cast<UCHAR>((clockSecond + 5) % 60);
  Tick(false);
  EXPECT_EQ(Time(), "_0:02");
}

TEST_F(InfoZone, StoppedKeepsTheTexts) {
  const std::string name = "Stopped Song.mp3";
  SetSong(name.c_str(), "mpg123");
  Ticks(5);
  EXPECT_EQ(Time(), "_0.03");
  Send(IZM_STOPPED);
  twtest::Pump(hab);
  EXPECT_EQ(Status(), "STOPPED");
  EXPECT_EQ(Time(), "__.__");
  EXPECT_TRUE(PlayerFieldHasText());
  EXPECT_EQ(Offset(ReferenceStrip(name), 0), 0);
  Ticks(3);  // no longer counting
  EXPECT_EQ(Time(), "__.__");
  // Back to idle.
  SetSong(nullptr, nullptr);
  EXPECT_EQ(Status(), "blank");
  EXPECT_EQ(Offset(ReferenceStrip(szVersion), 0), 0);
}

// Song after song, the zone shows each as a fresh start, whatever was drawn
// in between: the counted time goes blank, a Stop's repaint gives way to
// PLAYING, and a new player's text replaces the old one.
TEST_F(InfoZone, SongAfterSongShowsEachFromItsStart) {
  auto playerField = [this] {
    QRect r(rclPlayer.xLeft, 62 - rclPlayer.yTop, rclPlayer.xRight - rclPlayer.xLeft,
            rclPlayer.yTop - rclPlayer.yBottom);
    return Grab().copy(r);
  };
  SetSong("one.mp3", "mpg123");
  QImage mpg123 = playerField();
  Ticks(4);
  EXPECT_EQ(Time(), "_0:02");
  SetSong("two.mp3", "mpg123");
  EXPECT_EQ(Time(), "__.__");
  EXPECT_EQ(Status(), "PLAYING");
  EXPECT_EQ(Offset(ReferenceStrip("two.mp3"), 0), 0);
  EXPECT_EQ(playerField(), mpg123);
  Send(IZM_STOPPED);
  twtest::Pump(hab);
  EXPECT_EQ(Status(), "STOPPED");
  SetSong("three.ogg", "ogg123");
  EXPECT_EQ(Status(), "PLAYING");
  EXPECT_EQ(Offset(ReferenceStrip("three.ogg"), 0), 0);
  EXPECT_NE(playerField(), mpg123);
  SetSong("four.mp3", "mpg123");
  EXPECT_EQ(playerField(), mpg123);
  EXPECT_EQ(Time(), "__.__");
}

TEST_F(InfoZone, NameWithoutPlayerKeepsCounting) {
  SetSong("first.mp3", "mpg123");
  Ticks(4);
  EXPECT_EQ(Time(), "_0:02");
  const std::string name = "second.ogg";
  SetSong(name.c_str(), nullptr);
  EXPECT_EQ(Status(), "PLAYING");
  EXPECT_FALSE(PlayerFieldHasText());
  EXPECT_EQ(Offset(ReferenceStrip(name), 0), 0);
  Tick();
  EXPECT_EQ(Time(), "_0.03");
}

TEST_F(InfoZone, SenderBuffersNeedNotOutliveTheCall) {
  {
    std::string name = "Temporary Name.mp3", player = "tempplayer";
    SetSong(name.c_str(), player.c_str());
    name.assign(name.size(), 'X');
    player.assign(player.size(), 'X');
  }
  Repaint();
  EXPECT_EQ(Offset(ReferenceStrip("Temporary Name.mp3"), 0), 0);
  EXPECT_TRUE(PlayerFieldHasText());
}

TEST_F(InfoZone, QueueDigits) {
  const struct {
    int cur, tot;
    const char* shows;
  } cases[] = {
      {0, 0, "__/__"},
      {3, 7, "_3/7_"},
      {3, 12, "_3/12"},
      {12, 30, "12/30"},
      {5, 5, "_5/5_"},
      {10, 20, "10/20"},
      {99, 99, "99/99"},
      {1, 10, "_1/10"},
      // Outside 0-99: blanks below, 99 above; never a cell of another slot.
      {-1, 100, "__/99"},
      {150, -5, "99/__"},
      {32767, -32768, "99/__"},
      // Counts are 32 bits wide: past 32,767 nothing wraps.
      {40000, 40000, "99/99"},
      {32768, 65536, "99/99"},
      {7, 100000, "_7/99"},
      {12, 30, "12/30"},  // back from a value that showed 99
  };
  for (const auto& c : cases) {
    Send(IZM_SETQUECUR, MPFROMLONG(c.cur));
    Send(IZM_SETQUETOT, MPFROMLONG(c.tot));
    EXPECT_EQ(Queue(), c.shows) << c.cur << " of " << c.tot;
  }
  Send(IZM_SETQUECUR, MPFROMLONG(3));
  Send(IZM_SETQUETOT, MPFROMLONG(12));
  Repaint();  // redrawn from the stored values
  EXPECT_EQ(Queue(), "_3/12");
}

TEST_F(InfoZone, ScrollTurningPoints) {
  const std::string narrow = NameOfWidth(309), wide = NameOfWidth(310);
  ASSERT_FALSE(narrow.empty());
  ASSERT_FALSE(wide.empty());

  SetSong(narrow.c_str(), "mpg123");
  QImage refNarrow = ReferenceStrip(narrow);
  Ticks(5);
  EXPECT_EQ(Offset(refNarrow, 0), 0) << "309 pixels stand still";

  SetSong(wide.c_str(), "mpg123");
  QImage ref = ReferenceStrip(wide);
  std::vector<LONG> want = {0};
  for (LONG x = 1; x <= 10; ++x) want.push_back(x);
  for (LONG x = 9; x >= -8; --x) want.push_back(x);
  for (LONG x = -7; x <= 10; ++x) want.push_back(x);
  want.push_back(9);
  std::vector<LONG> got = {Offset(ref, 0)};
  for (size_t i = 1; i < want.size(); ++i) {
    Tick(false);
    got.push_back(Offset(ref, want[i]));
  }
  EXPECT_EQ(got, want);
}

// A name wider than the strip scrolls by whole, to its end and back: the
// window shows the text at every offset, not black past the strip.
// A name wider than the strip scrolls by whole, to its end and back: the
// window shows the text at every offset, not black past the strip. Also a
// right-to-left name, whose layout must not move with the part drawn.
TEST_F(InfoZone, TextWiderThanTheStripScrollsToItsEnd) {
  for (const char* word :
       {"Very Long Song Name ", "\xD7\xA9\xD7\x99\xD7\xA8 \xD7\x90\xD7\xA8\xD7\x95\xD7\x9A "}) {
    SCOPED_TRACE(word);
    std::string name;
    while (Width(name) < 900) name += word;
    name += ".mp3";
    LONG cx = Width(name);
    SetSong(name.c_str(), "mpg123");
    QImage ref = ReferenceStrip(name, cx + 8);  // black past the text's end
    LONG x = 0;
    auto runTo = [&](LONG to) {
      for (; x != to; x += x < to ? 1 : -1) Tick(false);
    };
    for (LONG at : std::initializer_list<LONG>{250, 400, 600, cx - 300}) {
      runTo(at);
      EXPECT_EQ(Offset(ref, at), at) << "forward";
    }
    Tick(false);  // turns back
    x = cx - 301;
    EXPECT_EQ(Offset(ref, x), x);
    for (LONG at : std::initializer_list<LONG>{cx - 600, 300, 10, -8}) {
      runTo(at);
      EXPECT_EQ(Offset(ref, at), at) << "back";
    }
  }
}

TEST_F(InfoZone, ScrollingOption) {
  const std::string name = NameOfWidth(400);
  ASSERT_FALSE(name.empty());
  QImage ref = ReferenceStrip(name);

  GenOptions.fScrollingText = FALSE;
  SetSong(name.c_str(), "mpg123");
  Ticks(4);
  EXPECT_EQ(Offset(ref, 0), 0) << "option off: stands still";

  GenOptions.fScrollingText = TRUE;
  Send(IZM_SETSCROLL, MPFROMLONG(1));
  Ticks(5);
  EXPECT_EQ(Offset(ref, 5), 5) << "switched on: forward from 0";

  GenOptions.fScrollingText = FALSE;
  Send(IZM_SETSCROLL, MPFROMLONG(0));
  EXPECT_EQ(Offset(ref, 0), 0) << "switched off: the start comes back at once";
  Ticks(3);
  EXPECT_EQ(Offset(ref, 0), 0);

  GenOptions.fScrollingText = TRUE;
  Send(IZM_SETSCROLL, MPFROMLONG(1));
  Ticks(2);
  EXPECT_EQ(Offset(ref, 2), 2) << "on again: forward from 0";
}

TEST_F(InfoZone, HandsDragsDropsAndMenusToTheParent) {
  const ULONG msgs[] = {DM_DROP, WM_BUTTON1MOTIONSTART, WM_BUTTON2MOTIONSTART, WM_CONTEXTMENU};
  Recorder::Only(
      {DM_DROP, WM_BUTTON1MOTIONSTART, WM_BUTTON2MOTIONSTART, WM_CONTEXTMENU, DM_DRAGOVER});
  std::vector<Rec> want;
  uintptr_t n = 0;
  for (ULONG msg : msgs) {
    ++n;
    MPARAM mp1 = MPFROM2SHORT(10 * n, -3), mp2 = MPFROMLONG(0xABCD0000u + n);
    WinSendMsg(hwndIZ, msg, mp1, mp2);
    want.push_back(Rec(idMain, msg, uintptr_t(mp1), uintptr_t(mp2), true));
  }
  MRESULT mr = WinSendMsg(hwndIZ, DM_DRAGOVER, MPFROMLONG(7), MPVOID);
  EXPECT_EQ(LONGFROMMR(mr), 0xBFFF0001u);  // drop allowed, answered here
  EXPECT_MESSAGES("forwarded unchanged; the drag-over stays", want);
}

// Player threads of the long queue: each hands its ticket and song over.
struct Started {
  ULONG ulTicket;
  std::string strFile;
};
std::mutex g_startLock;
std::condition_variable g_startCv;
std::vector<Started> g_started;

void RecordStart(ULONG_PTR p) {
  auto* pStart = reinterpret_cast<SESSION_START*>(p);
  Started s{pStart->ulTicket, pStart->strFile};
  FreeSessionStart(pStart);
  std::lock_guard g(g_startLock);
  g_started.push_back(std::move(s));
  g_startCv.notify_all();
}

// 40,000 songs through the real controller: the controller counts every one,
// the LCD shows 99 of 99 from song 99 on, and the queue plays through with
// each session's end notice taken as the newest.
TEST_F(InfoZone, LongQueueCountsRightAndPlaysThrough) {
  const LONG kSongs = 40000;
  PFNTHREAD pfnWas = pfnPlayerThread;
  pfnPlayerThread = RecordStart;
  SetControlWindow(hwndMain);
  GenOptions.fAutoPlay = FALSE;
  GenOptions.fNewAction = 1;
  GenOptions.fQueueLooping = 0;
  GenOptions.fAutoClearQue = 0;
  auto file = [](LONG i) { return "\"C:\\m\\" + std::to_string(i) + ".mp3"; };
  for (LONG i = 1; i <= kSongs; i++) HandleCmd(hwndMain, MPFROMP(file(i).c_str()), CMD_APPEND);
  QUEUE_STATE qs;
  QueryQueueState(&qs);
  EXPECT_EQ(qs.lQueSize, kSongs);
  EXPECT_EQ(qs.lQueCur, 1);
  Repaint();
  EXPECT_EQ(Queue(), "_1/99");
  // The description tells the whole count.
  EXPECT_NE(tw::qt::WidgetOf(hwndIZ)->accessibleDescription().toStdString().find("song 1 of 40000"),
            std::string::npos)
      << tw::qt::WidgetOf(hwndIZ)->accessibleDescription().toStdString();

  ULONG ulBase = qs.ulTicket;
  HandleCmd(hwndMain, MPVOID, CMD_PLAY);
  for (LONG i = 1; i <= kSongs; i++) {
    Started s;
    {
      std::unique_lock l(g_startLock);
      ASSERT_TRUE(g_startCv.wait_for(l, std::chrono::seconds(10),
                                     [&] { return g_started.size() == size_t(i); }))
          << "song " << i << " never started";
      s = g_started.back();
    }
    ASSERT_EQ(s.ulTicket, ulBase + ULONG(i));
    ASSERT_EQ(s.strFile, file(i));
    QueryQueueState(&qs);
    ASSERT_EQ(qs.lQueCur, i);
    if (i == 98 || i == kSongs) {
      EXPECT_EQ(Queue(), i == 98 ? "98/99" : "99/99");
    }
    HandleCmd(hwndMain, MPFROMLONG(s.ulTicket), CMD_ENDED);
  }
  // Past the last song: stopped at the first, every song still queued.
  QueryQueueState(&qs);
  EXPECT_EQ(qs.Status, ULONG(QS_STOPPED));
  EXPECT_EQ(qs.lQueSize, kSongs);
  EXPECT_EQ(qs.lQueCur, 1);
  EXPECT_EQ(qs.ulTicket, ulBase + ULONG(kSongs));
  EXPECT_EQ(Queue(), "_1/99");

  HandleCmd(hwndMain, MPVOID, CMD_STOP);  // empties the queue
  SetControlWindow(NULLHANDLE);
  pfnPlayerThread = pfnWas;
  std::lock_guard g(g_startLock);
  g_started.clear();
}

class InfoZoneOwnTimer : public InfoZone {
  bool HandTicks() const override { return false; }
};

TEST_F(InfoZoneOwnTimer, ItsTimerScrollsAndCounts) {
  const std::string name = NameOfWidth(400);
  QImage ref = ReferenceStrip(name);
  SetSong(name.c_str(), "mpg123");
  ASSERT_TRUE(twtest::PumpUntil(hab, [&] { return Offset(ref, 3) == 3; }));
  // A new clock second per round: the count goes -2, -1, 0 and stops here.
  EXPECT_TRUE(twtest::PumpUntil(hab, [&] {
    if (Time() == "_0:00") return true;
    clockSecond = static_cast<UCHAR>((clockSecond + 1) % 60);
    return false;
  }));
}

}  // namespace
