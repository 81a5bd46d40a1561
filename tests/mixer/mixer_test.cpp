// The Mixer button's launcher over a fake desktop: which window it raises,
// when it starts the mixer (a script that records its start) and what a
// failed start shows.
#include "mixer/mixer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/tunewell.h"
#include "platform/core/backend.h"
#include "platform/dos/paths.h"
#include "settings/settings.h"
#include "tests/support/fakedesktop.h"
#include "tests/support/tempdir.h"

namespace {

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    desktop = twtest::FakeDesktop::Install();
    FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TASKLIST, 0, 0};
    hwndMain = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Tunewell", WS_VISIBLE, 0, 0, 10, 10, 0,
                               HWND_TOP, 0, &fcd, nullptr);
    // SharedHwnd gets the address of a fixture member, so it must be cleared before the fixture is
    // destroyed.
    SharedHwnd = &hwndMain;
    std::string script = tmp.File("mixer.sh");
    // The script writes its argument count, so a "start 0" line shows both that it ran and that it
    // got no arguments.
    twtest::WriteFile(script, "#!/bin/sh\necho \"start $#\" >> '" + tmp.File("starts") + "'\n");
    chmod(script.c_str(), 0755);
    SetOptionString(&GenOptions.pszMixerExe, tw::dos::HostToDrive(script).c_str());
    SetOptionString(&GenOptions.pszMixerTask, "Volume Control");
    tw::setMessageBoxAnswerer([this](const tw::MessageBoxRequest& r) {
      boxes.push_back(r);
      return ULONG{MBID_OK};
    });
  }
  void TearDown() override {
    tw::setMessageBoxAnswerer({});
    twtest::UninstallFakeDesktop();
    SetOptionString(&GenOptions.pszMixerExe, nullptr);
    SetOptionString(&GenOptions.pszMixerTask, nullptr);
    SharedHwnd = nullptr;
    WinDestroyWindow(hwndMain);
    WinDestroyMsgQueue(hmq);
  }
  // Starts the script made, after waiting a moment for late ones.
  int Starts(int atLeast) {
    // The script runs in a process of its own, so its line may come after HandleMixer has
    // returned. The log is polled every 5 ms for up to 5 seconds. With atLeast 0 the first read is
    // enough and the call returns at once.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int n = 0;
    do {
      std::string log = twtest::ReadFile(tmp.File("starts"));
      // Each pass reads the whole log again, so the count must start over.
      n = 0;
      for (size_t at = log.find("start 0"); at != std::string::npos;
           at = log.find("start 0", at + 1))
        ++n;
      if (n >= atLeast) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    return n;
  }

  twtest::TempDir tmp;
  HMQ hmq = 0;
  HWND hwndMain = 0;
  std::shared_ptr<twtest::FakeDesktop> desktop;
  std::vector<tw::MessageBoxRequest> boxes;
};

TEST_F(Mixer, TheEntryNearestTheEndIsRaised) {
  desktop->Add("Editor");
  desktop->Add("Volume Control");
  uint32_t late = desktop->Add("Volume Control");
  desktop->Add("xterm");
  HandleMixer(hwndMain);
  EXPECT_EQ(desktop->Activated(), std::vector<uint32_t>{late});
  EXPECT_EQ(Starts(0), 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Mixer, TheFirstEntryIsFoundToo) {
  uint32_t first = desktop->Add("Volume Control");
  desktop->Add("xterm");
  HandleMixer(hwndMain);
  EXPECT_EQ(desktop->Activated(), std::vector<uint32_t>{first});
  EXPECT_EQ(Starts(0), 0);
}

TEST_F(Mixer, WhatStartsANewSession) {
  struct Case {
    const char* what;
    const char* task;  // null: not configured
    std::vector<std::pair<const char*, bool>> windows;
    bool readsList;
  };
  const Case cases[] = {
      {"a title that differs in case", "Volume Control", {{"volume control", false}}, true},
      {"a title found only on a hidden entry still matches",
       "Volume Control",
       {{"Volume Control", true}},
       true},
      {"no entry with the title", "Volume Control", {{"Volume Control 2", false}}, true},
      {"an empty title never reads the list", "", {{"", false}}, false},
      {"no title", nullptr, {{"", false}}, false},
  };
  int started = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new desktop for each case, so that activations and list reads of the case before do not
    // count.
    desktop = twtest::FakeDesktop::Install();
    for (auto& [title, hidden] : c.windows) desktop->Add(title, hidden);
    SetOptionString(&GenOptions.pszMixerTask, c.task);
    HandleMixer(hwndMain);
    bool raised = !desktop->Activated().empty();
    EXPECT_EQ(desktop->Lists() > 0, c.readsList);
    if (!raised) ++started;
    // The script's log is shared by all cases, so the expected number is a running total: 1 after
    // the first case, still 1 after the hidden entry is raised, then 2, 3 and 4.
    EXPECT_EQ(Starts(started), started);
    EXPECT_TRUE(boxes.empty());
  }
  // Only the hidden entry was raised: visibility does not count here.
  EXPECT_EQ(started, 4);
  EXPECT_GT(pidMixer, 0u);
}

TEST_F(Mixer, AFailedStartShowsItsCode) {
  // Nothing creates "missing" in the temporary directory, so the start fails with 2, the OS/2 code
  // for a file not found.
  SetOptionString(&GenOptions.pszMixerExe, tw::dos::HostToDrive(tmp.File("missing")).c_str());
  HandleMixer(hwndMain);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error starting Mixer process!\nDosStartSession returned 2");
  EXPECT_EQ(boxes[0].caption, "Tunewell: Error!");
  EXPECT_EQ(boxes[0].hwndOwner, hwndMain);
  EXPECT_EQ(boxes[0].flStyle, ULONG{MB_OK | MB_MOVEABLE});
}

}  // namespace
