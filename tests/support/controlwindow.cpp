/*
 * Prepares and clears the program-wide state a control window test runs on: the options, the
 * profile handle, the player-thread entry and the message box answerer. SetUp notes the queue's
 * ticket and the count of finished players. TearDown measures how far both have moved, so it can
 * wait for the test's own player threads before it destroys the window and closes the profile.
 */
#include "tests/support/controlwindow.h"

#include <atomic>

#include "app/tunewell.h"
#include "display/infozone.h"
#include "platform/core/backend.h"
#include "queue/handlecmd.h"
#include "settings/profile.h"
#include "settings/settings.h"

namespace twtest {
namespace {

std::atomic<ULONG> g_cDone{0};
std::atomic<bool> g_fReal{false};

void CountedPlayer(ULONG_PTR p) {
  if (g_fReal)
    NewSong(p);
  else
    FreeSessionStart(reinterpret_cast<SESSION_START*>(p));
  // Counted last, so whoever sees the new count knows that NewSong has returned or the session
  // start has been freed.
  ++g_cDone;
}

ULONG Ticket() {
  QUEUE_STATE s;
  QueryQueueState(&s);
  return s.ulTicket;
}

}  // namespace

void RegisterInfoZone(HAB hab) {
  WinRegisterClass(hab, INFOZONE_CLASS, fnInfoZone, CS_SYNCPAINT, 0);
}

void ControlWindow::SetUp() {
  SetDefaultOptions();
  GenOptions.fAutoPlay = FALSE;
  swpWinPos = SWP{};
  RegisterInfoZone(pm.hab);
  if (hINIFile) PrfCloseProfile(hINIFile);
  hINIFile = PrfOpenProfile(pm.hab, "Tunewell.INI");
  SharedHwnd = nullptr;
  g_fReal = false;
  pfnPlayerThread = CountedPlayer;
  ulTicketBase_ = Ticket();
  cDoneBase_ = g_cDone;
  tw::setMessageBoxAnswerer([](const tw::MessageBoxRequest& r) {
    ADD_FAILURE() << "message box: " << r.caption << ": " << r.text;
    return ULONG(MBID_OK);
  });
}

void ControlWindow::TearDown() {
  tw::setMessageBoxAnswerer(nullptr);
  Empty();
  ULONG cStarted = Ticket() - ulTicketBase_;
  // If the ticket went from 7 to 9, cStarted is 2 and the wait ends once g_cDone has grown by 2.
  EXPECT_TRUE(PumpUntil(pm.hab, [&] { return g_cDone - cDoneBase_ >= cStarted; }))
      << "player threads still running";
  SetControlWindow(NULLHANDLE);
  if (hwnd && WinIsWindow(0, hwnd)) WinDestroyWindow(hwnd);
  hwnd = 0;
  if (hINIFile) PrfCloseProfile(hINIFile);
  hINIFile = NULLHANDLE;
  pfnPlayerThread = NewSong;
  g_fReal = false;
  QMSG q;
  // Leftover messages are dropped undispatched, as the window is already destroyed.
  while (WinPeekMsg(pm.hab, &q, 0, 0, 0, PM_REMOVE)) {
  }
}

void ControlWindow::Load(ULONG idDlg) {
  hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnTunewell, 0, idDlg, nullptr);
  ASSERT_NE(hwnd, 0u);
  Settle();
}

void ControlWindow::UseRealPlayers() {
  g_fReal = true;
}

void ControlWindow::Empty() {
  HandleCmd(hwnd, 0, CMD_STOP);
  HandleCmd(hwnd, 0, CMD_STOP);
}

void ControlWindow::Settle() {
  int n = 0;
  // The predicate runs once per round and first holds on its fourth call.
  PumpUntil(
      pm.hab, [&] { return ++n > 3; }, 1000);
}

}  // namespace twtest
