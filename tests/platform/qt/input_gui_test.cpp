// Pointer input, frame tracking, closing from the desktop, and message boxes
// that keep the GUI thread's timers running.
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <atomic>
#include <thread>

#include "tests/platform/qt/qtfixture.h"

using namespace qttest;
using twtest::Rec;
using twtest::Recorder;

namespace {

// Each test feeds synthetic Qt events to the child's widget, or acts on a frame, and then compares
// what Recorder logged or where the frame went. The child is owned by the frame, so a test can
// have a reply from the child act on the frame.
class InputTest : public QtTest {
 protected:
  // Frame at (100, 100), 200 x 100; recorder child 8002 at (6, 42), 150 x 50.
  void SetUp() override {
    QtTest::SetUp();
    frame = CreateFrame("Input", FCF_TASKLIST, WS_VISIBLE | FS_DLGBORDER, 100, 100, 200, 100);
    child = Recorder::Create(frame, 8002, frame);
    WinSetWindowPos(child, HWND_TOP, 6, 42, 150, 50, SWP_MOVE | SWP_SIZE);
    widget = tw::qt::WidgetOf(child);
    ASSERT_TRUE(widget);
    Settle();
    // The filter lets through only button, motion, menu and close messages, so plain pointer moves
    // leave no record. Clearing last, after Settle(), keeps what creating and sizing the windows
    // caused out of the lists the tests compare.
    Recorder::Only({WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1MOTIONSTART, WM_BUTTON1MOTIONEND,
                    WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON2MOTIONSTART, WM_BUTTON2MOTIONEND,
                    WM_CONTEXTMENU, WM_CLOSE});
    Recorder::Clear();
  }
  // Sends a mouse event at Qt position (x, y) of the child widget.
  void Mouse(QEvent::Type type, Qt::MouseButton button, int x, int y, QPoint globalShift = {}) {
    QPointF local(x, y);
    // globalShift moves the screen position alone and leaves the local one as it was. A test can
    // so move the pointer across the screen without naming a new place in the child.
    QPointF global = QPointF(widget->mapToGlobal(QPoint(x, y))) + QPointF(globalShift);
    // Qt's convention: buttons() is the state after the event, so a release holds nothing, while a
    // move names no button of its own and only reports the held one. Passing Qt::NoButton with a
    // move gives a pointer moving with nothing pressed.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent e(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
  }
  // The platform's mp1 for Qt position (x, y) of the 50 pixels high child.
  static uintptr_t At(int x, int y) { return reinterpret_cast<uintptr_t>(MPFROM2SHORT(x, 49 - y)); }

  HWND frame = 0, child = 0;
  QWidget* widget = nullptr;
};

TEST_F(InputTest, DragsAndContextMenusArriveInWindowCoordinates) {
  // Two pixels past Qt's drag distance, so a single move is enough to turn the press into a drag.
  // With a distance of 10 the move goes 12 to the right.
  int far = QApplication::startDragDistance() + 2;
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, 10, 5);
  Mouse(QEvent::MouseMove, Qt::LeftButton, 10 + far, 5);
  Mouse(QEvent::MouseMove, Qt::LeftButton, 10 + far + 1, 5);  // one motion start only
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 10 + far + 1, 5);
  Mouse(QEvent::MouseButtonPress, Qt::RightButton, 20, 30);
  Mouse(QEvent::MouseButtonRelease, Qt::RightButton, 20, 30);
  Mouse(QEvent::MouseButtonPress, Qt::RightButton, 0, 49);
  Mouse(QEvent::MouseMove, Qt::RightButton, far, 49);
  Mouse(QEvent::MouseButtonRelease, Qt::RightButton, far, 49);  // a drag: no menu
  Settle();
  const uintptr_t none = 0, fromPointer = reinterpret_cast<uintptr_t>(MPFROM2SHORT(0, TRUE));
  // The order matters as well as the content: the button's up message comes before the end of the
  // motion, and the menu request follows the up message of a right click that did not move.
  EXPECT_MESSAGES("pointer input",
                  {
                      Rec(8002, WM_BUTTON1DOWN, At(10, 5), none, false),
                      Rec(8002, WM_BUTTON1MOTIONSTART, At(10 + far, 5), none, false),
                      Rec(8002, WM_BUTTON1UP, At(10 + far + 1, 5), none, false),
                      Rec(8002, WM_BUTTON1MOTIONEND, At(10 + far + 1, 5), none, false),
                      Rec(8002, WM_BUTTON2DOWN, At(20, 30), none, false),
                      Rec(8002, WM_BUTTON2UP, At(20, 30), none, false),
                      Rec(8002, WM_CONTEXTMENU, At(20, 30), fromPointer, false),
                      Rec(8002, WM_BUTTON2DOWN, At(0, 49), none, false),
                      Rec(8002, WM_BUTTON2MOTIONSTART, At(far, 49), none, false),
                      Rec(8002, WM_BUTTON2UP, At(far, 49), none, false),
                      Rec(8002, WM_BUTTON2MOTIONEND, At(far, 49), none, false),
                  });
}

TEST_F(InputTest, TrackFrameMovesTheFramelessWindowWithThePointer) {
  // As the control window does: a drag start asks its frame to track.
  Recorder::Reply(WM_BUTTON1MOTIONSTART, [&](HWND, MPARAM, MPARAM) -> MRESULT {
    // Posted, not sent, so the child finishes handling the motion start before the frame begins to
    // track.
    WinPostMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), nullptr);
    return nullptr;
  });
  int far = QApplication::startDragDistance() + 2;
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, 10, 5);
  Mouse(QEvent::MouseMove, Qt::LeftButton, 10 + far, 5);
  Settle();  // WM_BUTTON1MOTIONSTART, then WM_TRACKFRAME
  // The pointer goes 30 right and 20 down on the screen.
  Mouse(QEvent::MouseMove, Qt::LeftButton, 10 + far, 5, QPoint(30, 20));
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 10 + far, 5, QPoint(30, 20));
  Settle();
  SWP swp;
  WinQueryWindowPos(frame, &swp);
  // The frame began at (100, 100). Going 30 right gives x = 130; going 20 down the screen lowers y
  // to 80, because y grows upwards here. The width is checked to show that this was a move and not
  // a sizing.
  EXPECT_EQ(swp.x, 130);
  EXPECT_EQ(swp.y, 80);
  EXPECT_EQ(swp.cx, 200);
  // Released: later moves do not drag it any more.
  Mouse(QEvent::MouseMove, Qt::NoButton, 0, 0, QPoint(300, 300));
  WinQueryWindowPos(frame, &swp);
  EXPECT_EQ(swp.x, 130);
}

TEST_F(InputTest, ClosingAndActivationFromTheDesktopReachTheClient) {
  HWND f = CreateFrame("Closing", 0xC3B, WS_VISIBLE, 10, 10, 200, 100);
  HWND client = Recorder::Create(f, FID_CLIENT, f);
  Recorder::Clear();
  QWidget* w = tw::qt::WidgetOf(f);
  // Left to itself, QWidget::close() would hide the window. Here it has to become a WM_CLOSE for
  // the client, and as the recorder does not destroy anything in answer, both windows must still
  // be there afterwards.
  w->close();
  ASSERT_TRUE(PumpUntil([] { return !Recorder::Log().empty(); }));
  EXPECT_MESSAGES("desktop close", {Rec(FID_CLIENT, WM_CLOSE, 0, 0, true)});
  EXPECT_TRUE(w->isVisible());  // the program decides
  EXPECT_TRUE(WinIsWindow(0, client));

  // Activation by the desktop reaches the client too.
  Recorder::Only({WM_ACTIVATE});
  Recorder::Clear();
  w->activateWindow();
  ASSERT_TRUE(PumpUntil([] { return !Recorder::Log().empty(); }));
  EXPECT_MESSAGES("activation", {Rec(FID_CLIENT, WM_ACTIVATE, TRUE, f, true)});
}

// Answers the next visible message box by pressing one of its buttons, or
// Escape, once the GUI thread's timer has ticked `after` times.
struct BoxAnswer {
  int after = 3;
  QMessageBox::StandardButton button = QMessageBox::NoButton;  // NoButton: Escape
  std::atomic<int> ticks{0};
  std::atomic<bool> answered{false};
  QString title, text;
  Qt::TextFormat format = Qt::AutoText;
  Qt::WindowModality modality = Qt::NonModal;
  int buttons = 0;
};
// Points to a BoxAnswer on the running test's stack, and is null when no answer is wanted. It must
// be cleared before that object goes away, since the timer may still tick.
BoxAnswer* g_answer = nullptr;

MRESULT EXPENTRY TickerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_TIMER || !g_answer) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  BoxAnswer& a = *g_answer;
  ++a.ticks;
  // With `after` at 5, four ticks only count and the fifth looks for a box. If none is visible
  // yet, `answered` stays false and the next tick looks again; once it is set, later ticks only
  // count.
  if (a.answered || a.ticks < a.after) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box || !box->isVisible()) continue;
    // Everything is read before the press, because pressing ends the box.
    a.title = box->windowTitle();
    a.text = box->text();
    a.format = box->textFormat();
    a.modality = box->windowModality();
    a.buttons = static_cast<int>(box->buttons().size());
    a.answered = true;
    if (a.button == QMessageBox::NoButton)
      box->reject();
    else
      box->button(a.button)->click();
  }
  return nullptr;
}

TEST_F(InputTest, MessageBoxFromAWorkerThreadWhileTheClockTicks) {
  WinRegisterClass(pm.hab, "TWTestTicker", TickerProc, 0, 0);
  HWND ticker = WinCreateWindow(HWND_OBJECT, "TWTestTicker", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1,
                                nullptr, nullptr);
  BoxAnswer answer;
  answer.after = 5;
  answer.button = QMessageBox::Yes;
  g_answer = &answer;
  WinStartTimer(pm.hab, ticker, 1, 20);

  std::atomic<ULONG> result{0};
  std::atomic<int> ticksWhenAsked{-1};
  // The worker sets up its own anchor block and message queue before it asks. The box is answered
  // by TickerProc on the GUI thread, so that thread has to keep pumping meanwhile.
  std::thread player([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ticksWhenAsked = answer.ticks.load();
    // The angle brackets are there on purpose: the text must come out as plain text, not as bold
    // type. Naming the frame as owner is what makes the box window modal below.
    result = WinMessageBox(HWND_DESKTOP, frame, "Delete the File!\n<b>Song</b>.mp3\nAre you sure?",
                           "Tunewell: Warning!", 0, MB_YESNO | MB_MOVEABLE);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  bool done = PumpUntil([&] { return result != 0; }, 10000);
  // Joined only after pumping: a join before it would block the GUI thread, no timer would tick
  // and the box would wait for its answer for good.
  player.join();
  g_answer = nullptr;
  ASSERT_TRUE(done);
  EXPECT_EQ(result, static_cast<ULONG>(MBID_YES));
  EXPECT_GE(answer.ticks - std::max(ticksWhenAsked.load(), 0), 5);
  EXPECT_EQ(answer.title, QStringLiteral("Tunewell: Warning!"));
  EXPECT_EQ(answer.text, QStringLiteral("Delete the File!\n<b>Song</b>.mp3\nAre you sure?"));
  EXPECT_EQ(answer.format, Qt::PlainText);
  EXPECT_EQ(answer.modality, Qt::WindowModal);
  EXPECT_EQ(answer.buttons, 2);
  WinDestroyWindow(ticker);
}

// Here the GUI thread itself asks, with no pumping around the call, so each answer depends on
// WinMessageBox delivering WM_TIMER while it waits.
TEST_F(InputTest, MessageBoxAnswersByStyle) {
  WinRegisterClass(pm.hab, "TWTestTicker", TickerProc, 0, 0);
  HWND ticker = WinCreateWindow(HWND_OBJECT, "TWTestTicker", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1,
                                nullptr, nullptr);
  WinStartTimer(pm.hab, ticker, 1, 10);
  using SB = QMessageBox::StandardButton;
  // Pressing NoButton means Escape, and the wanted result then depends on the style: OK for a lone
  // OK button, No for Yes/No, Cancel where there is a Cancel button.
  struct Case {
    ULONG style;
    SB press;
    ULONG want;
    int buttons;
  } cases[] = {
      {MB_OK | MB_MOVEABLE, SB::Ok, MBID_OK, 1},
      {MB_OK | MB_MOVEABLE, SB::NoButton, MBID_OK, 1},
      {MB_YESNO | MB_MOVEABLE, SB::No, MBID_NO, 2},
      {MB_YESNO | MB_MOVEABLE, SB::NoButton, MBID_NO, 2},  // closed: the harmless answer
      {MB_YESNOCANCEL, SB::NoButton, MBID_CANCEL, 3},
      {MB_OKCANCEL | MB_ICONEXCLAMATION, SB::Cancel, MBID_CANCEL, 2},
      {MB_RETRYCANCEL, SB::Retry, MBID_RETRY, 2},
  };
  for (const Case& c : cases) {
    // A fresh answer for each case, so `ticks` and `answered` start over; a kept one would count
    // as answered already and leave the next box open.
    BoxAnswer answer;
    answer.after = 1;
    answer.button = c.press;
    g_answer = &answer;
    ULONG got = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "Tunewell: Error!", 0, c.style);
    g_answer = nullptr;
    EXPECT_EQ(got, c.want) << "style " << c.style << " button " << c.press;
    EXPECT_EQ(answer.buttons, c.buttons) << "style " << c.style;
    EXPECT_EQ(answer.modality, Qt::ApplicationModal);  // no owner window
  }
  WinDestroyWindow(ticker);
}

}  // namespace
