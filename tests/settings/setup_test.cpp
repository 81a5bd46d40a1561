// The Players page beside a running player (null backend, so ThreadSanitizer
// watches it too): while a song plays, its extension moves to another player
// and the playing player is removed; the next song started is played by the
// player that holds the extension now. Script players stand in for real ones.
#include "settings/setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tunewell.h"
#include "platform/core/controls.h"
#include "platform/dos/paths.h"
#include "queue/handlecmd.h"
#include "queue/newsong.h"
#include "resources/ids.h"
#include "settings/settings.h"
#include "tests/support/recorder.h"
#include "tests/support/tempdir.h"

using tw::dos::HostToDrive;

namespace {

MRESULT EXPENTRY fnTestMain(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (WinQueryWindowUShort(hwnd, QWS_ID) == ID_INFOZONE) return 0;
  if (msg == TWM_HANDLECMD) return HandleCmd(hwnd, mp1, LONGFROMMP(mp2));
  if (msg == TWM_SESSIONEND) return HandleCmd(hwnd, mp1, CMD_ENDED);
  return 0;
}

std::atomic<ULONG> cThreadsDone{0};
void CountedNewSong(ULONG_PTR p) {
  NewSong(p);
  cThreadsDone++;
}

// Presses the button that has the focus once it is the warning's
// "Continue": the warning takes the focus to it when it opens.
MRESULT EXPENTRY fnPresser(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_TIMER) {
    HWND hwndFocus = WinQueryFocus(HWND_DESKTOP);
    if (hwndFocus && WinQueryWindowUShort(hwndFocus, QWS_ID) == IDB_CONTINUE)
      tw::core::ButtonUserClick(hwndFocus);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(PlayersPageWhilePlaying, NextSongGoesToThePlayerThatHoldsItsExtensionNow) {
  twtest::Pm pm;
  twtest::TempDir tmp;
  std::filesystem::create_directories(tmp.File("players"));
  std::filesystem::create_directories(tmp.File("music"));
  std::string strLog = tmp.File("played");
  std::string strRelease = tmp.File("release");
  // "first" plays until the test releases it; "second" plays at once.
  auto script = [&](const std::string& name, const std::string& tail) {
    std::string path = tmp.File("players/" + name);
    twtest::WriteFile(path, "#!/bin/sh\necho \"" + name + " $1\" >> " + strLog + "\n" + tail);
    chmod(path.c_str(), 0755);
  };
  script("first", "while [ ! -e " + strRelease + " ]; do sleep 0.02; done\n");
  script("second", "exit 0\n");
  FreePlayers();
  PROG_DATA** ppLast = &PlayersInfo;
  for (const char* name : {"first", "second"}) {
    auto* p = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
    SetOptionString(&p->pszPlayer, name);
    SetOptionString(&p->pszPath, HostToDrive(tmp.File("players")).c_str());
    SetOptionString(&p->pszExtentions, name[0] == 'f' ? "*.WAV;*.OGG;" : "");
    strcpy(p->szParams, "%f");
    p->fStrMin = 1;
    *ppLast = p;
    ppLast = &p->next;
  }
  SetDefaultOptions();
  GenOptions.fAutoClearQue = 0;
  for (const char* f : {"a.wav", "b.wav"}) twtest::WriteFile(tmp.File("music/") + f, "x");

  WinRegisterClass(pm.hab, "TWTestMain", fnTestMain, 0, 0);
  WinRegisterClass(pm.hab, "TWTestPresser", fnPresser, 0, 0);
  HWND hwndMain = WinCreateWindow(HWND_OBJECT, "TWTestMain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1,
                                  nullptr, nullptr);
  WinCreateWindow(hwndMain, "TWTestMain", "", 0, 0, 0, 0, 0, hwndMain, HWND_TOP, ID_INFOZONE,
                  nullptr, nullptr);
  SetControlWindow(hwndMain);
  pfnPlayerThread = CountedNewSong;
  ULONG ulDoneBase = cThreadsDone;
  for (const char* f : {"a.wav", "b.wav"}) {
    std::string s = "\"" + HostToDrive(tmp.File("music/") + f);
    WinSendMsg(hwndMain, TWM_HANDLECMD, MPFROMP(s.c_str()), MPFROMLONG(CMD_APPEND));
  }
  auto played = [&] { return twtest::ReadFile(strLog); };
  std::string strA = "first " + tmp.File("music/a.wav") + "\n";
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] { return played() == strA; })) << played();

  // With "first" playing: "wav" goes to "second", then "first" is removed.
  HWND hwndPresser = WinCreateWindow(HWND_OBJECT, "TWTestPresser", "", 0, 0, 0, 0, 0, 0, HWND_TOP,
                                     2, nullptr, nullptr);
  WinStartTimer(pm.hab, hwndPresser, 1, 10);
  HWND page = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnSetup, 0, DLG_PLAYERS, nullptr);
  ASSERT_TRUE(page);
  WinSendDlgItemMsg(page, IDL_PLAYERS, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  WinSetDlgItemText(page, IDE_EXTENSION, "wav");
  tw::core::ButtonUserClick(WinWindowFromID(page, IDB_ADDEXT));
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] {
    return PlayersInfo->next && PlayersInfo->next->pszExtentions &&
           std::string(PlayersInfo->next->pszExtentions) == "*.WAV;";
  }));
  EXPECT_STREQ(PlayersInfo->pszExtentions, "*.OGG;");
  WinSendDlgItemMsg(page, IDL_PLAYERS, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
  tw::core::ButtonUserClick(WinWindowFromID(page, IDB_REMOVEPLAYER));
  ASSERT_TRUE(twtest::PumpUntil(pm.hab, [&] { return PlayersInfo && !PlayersInfo->next; }));
  EXPECT_STREQ(PlayersInfo->pszPlayer, "second");
  WinStopTimer(pm.hab, hwndPresser, 1);
  WinDestroyWindow(hwndPresser);
  WinDestroyWindow(page);

  // "first" ends; the next song is started now and goes to "second".
  twtest::WriteFile(strRelease, "");
  std::string strB = strA + "second " + tmp.File("music/b.wav") + "\n";
  EXPECT_TRUE(twtest::PumpUntil(pm.hab, [&] { return played() == strB; })) << played();
  EXPECT_TRUE(twtest::PumpUntil(pm.hab, [&] { return cThreadsDone - ulDoneBase == 2; }));

  WinSendMsg(hwndMain, TWM_HANDLECMD, MPVOID, MPFROMLONG(CMD_STOP));
  WinSendMsg(hwndMain, TWM_HANDLECMD, MPVOID, MPFROMLONG(CMD_STOP));  // empties the queue
  WinDestroyWindow(hwndMain);
  FreePlayers();
}

}  // namespace
