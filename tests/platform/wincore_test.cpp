// The window core on the null backend: windows, sent and posted messages
// across threads, the order of synthesised messages, subclassing, handles.
#include "platform/core/wincore.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/backend.h"
#include "tests/support/recorder.h"

using twtest::Rec;
using twtest::Recorder;

namespace {

// Drives the window functions from the test's own thread, whose queue pm holds, and from worker
// threads that run a loop of their own. Recorder windows log what their procedure receives; a test
// narrows that log with Only, sets answers with Reply, and compares it with EXPECT_MESSAGES. A log
// entry gives the window id, the message, both parameters, and true for a sent or false for a
// queued message. A window's messages run on the thread that created it, so a test that waits for
// calls from another thread has to pump its own queue meanwhile.
class Core : public ::testing::Test {
 protected:
  twtest::Pm pm;
};

// A worker thread with its own queue and one recording window (id 50).
struct Worker {
  // Doubles as the ready signal: it stays 0 until the window exists, and the constructor returns
  // only then, so tests can send to it at once.
  std::atomic<HWND> hwnd{0};
  std::atomic<bool> stop{false};
  std::thread th;
  // idle runs on the worker's thread once per turn of the loop, before the queue is looked at.
  explicit Worker(std::function<void(HAB)> idle = nullptr) {
    // idle is captured by copy because the parameter is gone once the constructor returns. this
    // stays valid because the destructor joins the thread.
    th = std::thread([this, idle] {
      HAB hab = WinInitialize(0);
      HMQ hmq = WinCreateMsgQueue(hab, 0);
      hwnd = Recorder::Create(HWND_OBJECT, 50);
      QMSG q;
      while (!stop) {
        if (idle) idle(hab);
        // Peeking does not block, so stop and idle get their turn even when nothing is posted.
        // Sends from other threads are also served while the worker looks at its queue.
        if (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
          if (q.msg == WM_QUIT) break;
          WinDispatchMsg(hab, &q);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      WinDestroyMsgQueue(hmq);
      WinTerminate(hab);
    });
    while (!hwnd) std::this_thread::yield();
  }
  ~Worker() {
    // Has to come before the join, since the loop ends only on this flag or a WM_QUIT.
    stop = true;
    th.join();
  }
};

TEST_F(Core, CrossThreadSendWaitsForTheProcedureAndReturnsItsResult) {
  std::atomic<bool> inside{false}, finished{false};
  Recorder::Reply(WM_USER + 1, [&](HWND, MPARAM mp1, MPARAM) -> MRESULT {
    inside = true;
    // The delay exposes a send that does not wait: it would come back while finished is still
    // false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
    return MRFROMLONG(LONGFROMMP(mp1) * 2);
  });
  // Declared after the flags, so it is destroyed and joined before the variables that the reply
  // writes to go away.
  Worker w;
  MRESULT r = WinSendMsg(w.hwnd, WM_USER + 1, MPFROMLONG(21), nullptr);
  EXPECT_TRUE(inside);
  EXPECT_TRUE(finished);  // the send returned only after the procedure did
  EXPECT_EQ(LONGFROMMR(r), 42u);
  EXPECT_MESSAGES("one send", {{50, WM_USER + 1, 21, 0, true}});
}

// A thread blocked in a send must still serve sends that come in. Window 50 gets WM_USER+1 and
// sends WM_USER+2 to window 60, which answers 7 on our blocked thread; that 7 travels back as the
// result of the outer send.
TEST_F(Core, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  HWND mine = Recorder::Create(HWND_OBJECT, 60);
  std::atomic<HWND> other{0};
  // The worker's window answers WM_USER+1 by sending WM_USER+2 back to ours
  // while our thread is still blocked in its own send.
  Recorder::Reply(WM_USER + 1, [&](HWND, MPARAM, MPARAM) -> MRESULT {
    return WinSendMsg(mine, WM_USER + 2, nullptr, nullptr);
  });
  Recorder::Reply(WM_USER + 2, [](HWND, MPARAM, MPARAM) -> MRESULT { return MRFROMLONG(7); });
  Worker w;
  other = w.hwnd.load();
  MRESULT r = WinSendMsg(other, WM_USER + 1, nullptr, nullptr);
  EXPECT_EQ(LONGFROMMR(r), 7u);
  // The outer message is logged first although it finishes last, because a message is recorded
  // before its reply runs.
  EXPECT_MESSAGES("nested sends", {{50, WM_USER + 1, 0, 0, true}, {60, WM_USER + 2, 0, 0, true}});
}

TEST_F(Core, SimultaneousSendsBothWays) {
  HWND mine = Recorder::Create(HWND_OBJECT, 60);
  std::atomic<int> answered{0};
  Recorder::Reply(WM_USER + 3, [&](HWND, MPARAM, MPARAM) -> MRESULT {
    ++answered;
    return nullptr;
  });
  // Holds the worker's sends back until the test thread is about to start its own, so that the two
  // runs overlap.
  std::atomic<bool> go{false};
  std::atomic<int> sentByWorker{0};
  Worker w([&](HAB) {
    if (go && sentByWorker < 100) {
      WinSendMsg(mine, WM_USER + 3, nullptr, nullptr);
      // Counted after the send has returned, so 100 means that every one of the worker's sends was
      // answered.
      ++sentByWorker;
    }
  });
  go = true;
  for (int i = 0; i < 100; ++i) WinSendMsg(w.hwnd, WM_USER + 3, nullptr, nullptr);
  // The worker may still have sends left for our window when our own loop is done, and they are
  // answered only while this thread pumps. Both directions together give 100 + 100 = 200 answers.
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] { return sentByWorker == 100; }));
  EXPECT_EQ(answered, 200);
}

TEST_F(Core, PostedMessagesKeepTheirOrderAndComeBeforePaintAndTimer) {
  HWND h = Recorder::Create(HWND_OBJECT, 70);
  Recorder::Only({WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_PAINT, WM_TIMER});
  twtest::Pump(pm.hab);  // the paint of the new window
  Recorder::Clear();
  // The paint and the timer are made pending before anything is posted, so the expected order
  // comes from the kind of message and not from its age.
  WinInvalidateRect(h, nullptr, FALSE);
  WinStartTimer(pm.hab, h, 5, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the timer is due
  WinPostMsg(h, WM_USER + 1, MPFROMLONG(1), nullptr);
  WinPostMsg(h, WM_USER + 2, MPFROMLONG(2), nullptr);
  WinPostMsg(h, WM_USER + 3, MPFROMLONG(3), nullptr);
  QMSG q;
  // Bounded to the five expected messages: the 1 ms timer keeps coming due, so a loop until the
  // queue is empty might not end.
  for (int i = 0; i < 5 && WinGetMsg(pm.hab, &q, 0, 0, 0); ++i) WinDispatchMsg(pm.hab, &q);
  WinStopTimer(pm.hab, h, 5);
  EXPECT_MESSAGES("posted, then paint, then timer", {{70, WM_USER + 1, 1, 0, false},
                                                     {70, WM_USER + 2, 2, 0, false},
                                                     {70, WM_USER + 3, 3, 0, false},
                                                     {70, WM_PAINT, 0, 0, false},
                                                     {70, WM_TIMER, 5, 0, false}});
}

TEST_F(Core, TimerFiresRepeatedlyUntilStopped) {
  HWND h = Recorder::Create(HWND_OBJECT, 71);
  Recorder::Only({WM_TIMER});
  // 0 is a usable timer id. Stopping it succeeds once and then fails, as no such timer runs any
  // more.
  WinStartTimer(pm.hab, h, 0, 5);
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [] { return Recorder::Log().size() >= 3; }));
  EXPECT_TRUE(WinStopTimer(pm.hab, h, 0));
  EXPECT_FALSE(WinStopTimer(pm.hab, h, 0));
}

// A tick taken late does not put the next one off: the timer keeps its pace.
// Held up for more than a whole interval it fires once, not in a burst.
TEST_F(Core, TimerKeepsItsPaceAndDoesNotBurst) {
  using namespace std::chrono;
  HWND h = Recorder::Create(HWND_OBJECT, 72);
  // All waits are measured from this one moment, so that delays in the test itself do not add up.
  const auto t0 = steady_clock::now();
  WinStartTimer(pm.hab, h, 3, 200);
  QMSG q;
  std::this_thread::sleep_until(t0 + milliseconds(300));  // half an interval late
  ASSERT_TRUE(WinPeekMsg(pm.hab, &q, h, WM_TIMER, WM_TIMER, PM_REMOVE));
  std::this_thread::sleep_until(t0 + milliseconds(450));  // the next is due at 400, not 500
  EXPECT_TRUE(WinPeekMsg(pm.hab, &q, h, WM_TIMER, WM_TIMER, PM_REMOVE));
  // After the tick due at 400, those of 600, 800 and 1000 have passed, yet only one is delivered.
  // The next is due at 1200, so the second peek must find nothing.
  std::this_thread::sleep_until(t0 + milliseconds(1100));  // three intervals held up
  EXPECT_TRUE(WinPeekMsg(pm.hab, &q, h, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_FALSE(WinPeekMsg(pm.hab, &q, h, WM_TIMER, WM_TIMER, PM_REMOVE)) << "no burst";
  WinStopTimer(pm.hab, h, 3);
}

TEST_F(Core, WmQuitEndsTheLoop) {
  WinPostMsg(0, WM_QUIT, nullptr, nullptr);
  QMSG q;
  // FALSE is what ends a message loop, but the message is still filled in for the caller.
  EXPECT_FALSE(WinGetMsg(pm.hab, &q, 0, 0, 0));
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
}

// The procedure that Subclass replaced. It must be set before a message that Subclass passes down
// arrives.
PFNWP g_base = nullptr;
MRESULT EXPENTRY Subclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER + 1) return MRFROMLONG(99);  // consumed here
  return g_base(hwnd, msg, mp1, mp2);
}

TEST_F(Core, SubclassChainPassesUnconsumedMessagesDown) {
  HWND h = Recorder::Create(HWND_OBJECT, 80);
  g_base = WinSubclassWindow(h, Subclass);
  ASSERT_NE(g_base, nullptr);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(h, WM_USER + 1, nullptr, nullptr)), 99u);
  WinSendMsg(h, WM_USER + 2, MPFROMLONG(5), nullptr);
  EXPECT_MESSAGES("only the unconsumed one reaches the class procedure",
                  {{80, WM_USER + 2, 5, 0, true}});
  // Putting the old procedure back returns the one it replaces, which shows that Subclass was
  // still installed.
  EXPECT_EQ(WinSubclassWindow(h, g_base), Subclass);
}

TEST_F(Core, DestroyedWindowHandleGivesErrorReturns) {
  HWND parent = Recorder::Create(HWND_OBJECT, 90);
  HWND child = Recorder::Create(parent, 91, parent);
  Recorder::Only({WM_DESTROY});
  // Destroying the parent takes the child with it, so both handles are dead in the loop below.
  ASSERT_TRUE(WinDestroyWindow(parent));
  EXPECT_MESSAGES("parent first, then child",
                  {{90, WM_DESTROY, 0, 0, true}, {91, WM_DESTROY, 0, 0, true}});
  // The last value is a handle that was never given out here; it must fail in the same way as the
  // two destroyed ones.
  for (HWND h : {parent, child, static_cast<HWND>(0x7F123456)}) {
    EXPECT_FALSE(WinIsWindow(pm.hab, h));
    EXPECT_EQ(WinSendMsg(h, WM_USER, nullptr, nullptr), nullptr);
    EXPECT_FALSE(WinPostMsg(h, WM_USER, nullptr, nullptr));
    EXPECT_FALSE(WinDestroyWindow(h));
    EXPECT_FALSE(WinSetWindowPos(h, HWND_TOP, 0, 0, 1, 1, SWP_SIZE));
    SWP swp;
    EXPECT_FALSE(WinQueryWindowPos(h, &swp));
    EXPECT_EQ(WinQueryWindow(h, QW_PARENT), 0u);
    EXPECT_FALSE(WinSetWindowUShort(h, 0, 1));
    EXPECT_EQ(WinSubclassWindow(h, Subclass), nullptr);
    EXPECT_FALSE(WinInvalidateRect(h, nullptr, TRUE));
  }
}

TEST_F(Core, WindowTreeIdsOrderAndWords) {
  HWND top = Recorder::Create(HWND_DESKTOP, 100);
  HWND a = Recorder::Create(top, 1, top);
  // HWND_BOTTOM puts b behind a, so with c created on top the order from front to back is c, a, b.
  HWND b = WinCreateWindow(top, "TWTestRecorder", "b", 0, 0, 0, 10, 10, top, HWND_BOTTOM, 2,
                           nullptr, nullptr);
  HWND c = Recorder::Create(top, 3, top);  // HWND_TOP: in front of a
  EXPECT_EQ(WinWindowFromID(top, 2), b);
  EXPECT_EQ(WinWindowFromID(top, 4), 0u);
  EXPECT_EQ(WinQueryWindow(a, QW_PARENT), top);
  EXPECT_EQ(WinQueryWindow(top, QW_PARENT), static_cast<HWND>(HWND_DESKTOP));
  EXPECT_EQ(WinQueryWindow(top, QW_TOP), c);
  EXPECT_EQ(WinQueryWindow(c, QW_NEXT), a);
  EXPECT_EQ(WinQueryWindow(a, QW_NEXT), b);
  EXPECT_EQ(WinQueryWindow(top, QW_BOTTOM), b);
  EXPECT_EQ(WinQueryWindow(a, QW_OWNER), top);

  EXPECT_TRUE(WinSetWindowUShort(a, 2, 0xBEEF));
  EXPECT_EQ(WinQueryWindowUShort(a, 2), 0xBEEF);
  // A word at offset 15 would need bytes 15 and 16, but the last byte is 15; 14 is the highest
  // offset that fits.
  EXPECT_FALSE(WinSetWindowUShort(a, 15, 1));  // past the 16 bytes of the class
  EXPECT_EQ(WinQueryWindowUShort(a, QWS_ID), 1);

  EXPECT_TRUE(WinIsWindowVisible(a));
  // The value comes before the mask: 0 under WS_VISIBLE clears that one bit and leaves the other
  // style bits alone.
  WinSetWindowBits(a, QWL_STYLE, 0, WS_VISIBLE);
  EXPECT_FALSE(WinIsWindowVisible(a));
  EXPECT_EQ(WinQueryWindowULong(a, QWL_STYLE) & WS_VISIBLE, 0u);
  WinSetWindowBits(a, QWL_STYLE, WS_VISIBLE, WS_VISIBLE);
  EXPECT_TRUE(WinIsWindowVisible(a));
  WinSetWindowBits(top, QWL_STYLE, 0, WS_VISIBLE);
  EXPECT_FALSE(WinIsWindowVisible(a));  // a hidden parent hides its children

  char text[8];
  EXPECT_EQ(WinQueryWindowText(b, sizeof text, text), 1);
  EXPECT_STREQ(text, "b");
  WinSetWindowText(b, "a longer text");
  // The buffer of 8 holds 7 characters and the terminating zero, which the returned length does
  // not count.
  EXPECT_EQ(WinQueryWindowText(b, sizeof text, text), 7);
  EXPECT_STREQ(text, "a longe");
}

TEST_F(Core, CreateAndDestroyReachTheProcedure) {
  Recorder::Only({WM_CREATE, WM_DESTROY});
  ULONG createdId = 0;
  Recorder::Reply(WM_CREATE, [&](HWND, MPARAM, MPARAM mp2) -> MRESULT {
    createdId = static_cast<PCREATESTRUCT>(mp2)->id;
    return nullptr;
  });
  HWND h = Recorder::Create(HWND_OBJECT, 5);
  EXPECT_EQ(createdId, 5u);
  WinDestroyWindow(h);
  ASSERT_EQ(Recorder::Log().size(), 2u);
  EXPECT_EQ(Recorder::Log()[0].msg, static_cast<ULONG>(WM_CREATE));
  EXPECT_EQ(Recorder::Log()[1].msg, static_cast<ULONG>(WM_DESTROY));
  // A procedure that fails WM_CREATE gets no window.
  Recorder::Reply(WM_CREATE, [](HWND, MPARAM, MPARAM) -> MRESULT { return MRFROMLONG(1); });
  // A nonzero answer to WM_CREATE refuses the window, so the caller gets handle 0, the same as for
  // an unknown class.
  EXPECT_EQ(Recorder::Create(HWND_OBJECT, 6), 0u);
  EXPECT_EQ(WinCreateWindow(HWND_OBJECT, "NoSuchClass", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 1, nullptr,
                            nullptr),
            0u);
}

TEST_F(Core, MinimizeAndRestoreUseTheRestoreSize) {
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "f", WS_VISIBLE, 10, 20, 326, 110, 0,
                               HWND_TOP, 100, nullptr, nullptr);
  ASSERT_NE(frame, 0u);
  WinSetWindowPos(frame, HWND_TOP, 10, 20, 326, 110,
                  SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_MINIMIZE);
  // Written while the window is minimized, these words decide the size it comes back to: height
  // 74, not the 110 it was created with.
  WinSetWindowUShort(frame, QWS_CYRESTORE, 74);
  WinSetWindowUShort(frame, QWS_CXRESTORE, 326);
  SWP swp;
  WinQueryWindowPos(frame, &swp);
  EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
  // Neither SWP_SIZE nor SWP_MOVE is given, so the zeros are ignored and the position stays 10,
  // 20.
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);
  WinQueryWindowPos(frame, &swp);
  EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ(swp.cx, 326);
  EXPECT_EQ(swp.cy, 74);
  EXPECT_EQ(swp.x, 10);
  EXPECT_EQ(swp.y, 20);
}

// A window started minimized and sized again meanwhile (the program
// switches its view) comes back at the latest size.
TEST_F(Core, LatestSizeGivenWhileMinimizedIsTheRestoreSize) {
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "f", WS_VISIBLE, 10, 20, 326, 74, 0,
                               HWND_TOP, 100, nullptr, nullptr);
  ASSERT_NE(frame, 0u);
  WinSetWindowPos(frame, HWND_TOP, 10, 20, 326, 74, SWP_SIZE | SWP_MOVE | SWP_MINIMIZE);
  // Carries no SWP_RESTORE, so the new height of 110 only shows in the size after the restore
  // below.
  WinSetWindowPos(frame, HWND_TOP, 10, 20, 326, 110, SWP_SIZE | SWP_MOVE);
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);
  SWP swp;
  WinQueryWindowPos(frame, &swp);
  EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ(swp.cx, 326);
  EXPECT_EQ(swp.cy, 110);
}

TEST_F(Core, UpdateRegionsAndPaint) {
  HWND parent = Recorder::Create(HWND_OBJECT, 1);
  HWND child = WinCreateWindow(parent, "TWTestRecorder", "", WS_VISIBLE, 10, 10, 20, 20, parent,
                               HWND_TOP, 2, nullptr, nullptr);
  // Uses up the first paints of both windows, so that what is pending afterwards comes from the
  // invalidation alone.
  twtest::Pump(pm.hab);
  RECTL r{0, 0, 15, 15};
  WinInvalidateRect(parent, &r, TRUE);
  RECTL got;
  // The child covers 10 to 30 of the parent on both axes. The overlap with 0 to 15 is 10 to 15,
  // which is 0 to 5 in the child's coordinates.
  ASSERT_TRUE(WinQueryUpdateRect(child, &got));
  EXPECT_EQ(got.xLeft, 0);
  EXPECT_EQ(got.xRight, 5);  // the part of the rectangle over the child, in its coordinates
  EXPECT_EQ(got.yTop, 5);
  // Returns the parent's rectangle and clears it without touching the child's, so only the child
  // is painted below.
  EXPECT_TRUE(tw::core::TakeUpdateRect(parent, &got));
  EXPECT_EQ(got.xRight, 15);
  EXPECT_FALSE(WinQueryUpdateRect(parent, &got));
  Recorder::Only({WM_PAINT});
  twtest::Pump(pm.hab);
  EXPECT_MESSAGES("the child still paints", {{2, WM_PAINT, 0, 0, false}});
}

// A box asked for on a thread without windows is shown by the GUI thread:
// the backend runs there while the asking thread waits for the answer.
TEST_F(Core, MessageBoxFromAnotherThreadIsShownByTheGuiThread) {
  struct Boxes : tw::WindowBackend {
    ULONG messageBox(const tw::MessageBoxRequest& r) override {
      shownOn = std::this_thread::get_id();
      seen = r.caption + "|" + r.text;
      return MBID_YES;
    }
    std::thread::id shownOn;
    std::string seen;
  };
  auto owned = std::make_unique<Boxes>();
  // The core takes over ownership, so this pointer is good only until another backend is set at
  // the end of the test.
  Boxes* boxes = owned.get();
  tw::setWindowBackend(std::move(owned));
  std::atomic<ULONG> answer{0};
  std::thread t([&] { answer = WinMessageBox(HWND_DESKTOP, 0, "text", "cap", 0, MB_YESNO); });
  // The box is shown from inside this pump; joining first would leave both threads waiting for
  // each other. An answer of 0 stands for none yet, as MBID_YES is not 0.
  bool answered = twtest::PumpUntil(pm.hab, [&] { return answer != 0; });
  t.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(answer, static_cast<ULONG>(MBID_YES));
  EXPECT_EQ(boxes->seen, "cap|text");
  EXPECT_EQ(boxes->shownOn, std::this_thread::get_id()) << "shown by the GUI thread";
  tw::setWindowBackend(std::make_unique<tw::WindowBackend>());
}

TEST_F(Core, RunOnGuiThreadRunsThereAndWaits) {
  // A default id belongs to no thread, so it serves as the sign that the function has not run yet.
  std::thread::id ran;
  std::thread t([&] { tw::core::RunOnGuiThread([&] { ran = std::this_thread::get_id(); }); });
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] { return ran != std::thread::id(); }));
  t.join();
  EXPECT_EQ(ran, std::this_thread::get_id());
}

}  // namespace
