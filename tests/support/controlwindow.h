// The control window as the program opens it, for the tests of the control
// window and of the windows beside it (queue view, notebook, Open dialog).
// One fixture for both backends: the *_gui_test files add their clicks and
// pixels on top.
#pragma once

#include <gtest/gtest.h>

#include "platform/os2.h"
#include "resources/ids.h"
#include "tests/support/recorder.h"
#include "tests/support/tempdir.h"

namespace twtest {

// Registers the info zone's class as the program's entry does.
void RegisterInfoZone(HAB hab);

// Each test gets a fresh working directory with the profile open in it, the
// default options with "Auto Play" off (queuing starts nothing by itself),
// player threads that are only counted (UseRealPlayers: the real runner) and
// a failure for any message box it did not expect. TearDown empties the
// queue, waits for the test's player threads, destroys the window and
// closes the profile. The player list is the test's own to clean up.
class ControlWindow : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Loads the control window from its template; its WM_INITDLG hands it to
  // the controller.
  void Load(ULONG idDlg = DLG_TUNEWELL);
  // Player threads run the real runner from here on (still counted).
  static void UseRealPlayers();
  // Stop twice: the queue is emptied.
  void Empty();
  // Handles messages for a few rounds (at most a second).
  void Settle();

  TempDir dir{true};
  Pm pm;
  HWND hwnd = 0;

 private:
  ULONG ulTicketBase_ = 0;
  ULONG cDoneBase_ = 0;
};

}  // namespace twtest
