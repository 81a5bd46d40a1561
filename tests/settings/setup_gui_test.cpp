// The Players page in the setup notebook on the offscreen screen, driven by
// real clicks and keys: the player list, the details of the selected player,
// extensions and the warning before one is taken from another player.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/filedlg.h"
#include "platform/qt/qtwin.h"
#include "resources/ids.h"
#include "settings/notebook.h"
#include "settings/settings.h"
#include "settings/setup.h"
#include "tests/support/recorder.h"

namespace {

struct PlayerRow {
  const char* name;
  const char* path;
  const char* ext;
  const char* params = "";
  ULONG fStrMin = 1;
};

void SetPlayers(const std::vector<PlayerRow>& rows) {
  FreePlayers();
  PROG_DATA** ppLast = &PlayersInfo;
  for (const PlayerRow& s : rows) {
    auto* p = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
    SetOptionString(&p->pszPlayer, s.name);
    SetOptionString(&p->pszPath, s.path);
    SetOptionString(&p->pszExtentions, s.ext);
    snprintf(p->szParams, sizeof p->szParams, "%s", s.params);
    p->fStrMin = s.fStrMin;
    *ppLast = p;
    ppLast = &p->next;
  }
}

PROG_DATA* Nth(int i) {
  PROG_DATA* p = PlayersInfo;
  while (p && i-- > 0) p = p->next;
  return p;
}

std::vector<std::string> Names() {
  std::vector<std::string> v;
  for (PROG_DATA* p = PlayersInfo; p; p = p->next) v.push_back(p->pszPlayer);
  return v;
}

class PlayersPage : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::setFileDialogAnswerer([this](const tw::FileDialogRequest& req) {
      ++cFileDialogs;
      lastRequest = req;
      tw::FileDialogAnswer a;
      a.fOk = !chosen.empty();
      if (a.fOk) a.files.push_back(chosen);
      return a;
    });
  }
  void TearDown() override {
    if (dlg) WinDestroyWindow(dlg);
    dlg = page = 0;
    tw::setFileDialogAnswerer(nullptr);
    FreePlayers();
  }

  // Opens the setup notebook as the Settings command builds it (modeless
  // here, so that the test can work it) and turns to the Players page.
  void Open() {
    dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, fnNoteBook, 0, DLG_NOTEBOOK, nullptr);
    ASSERT_TRUE(dlg);
    WinShowWindow(dlg, TRUE);
    page = BookData1[1].FrameHwnd;
    ASSERT_TRUE(page);
    QWidget* top = tw::qt::WidgetOf(dlg);
    top->activateWindow();
    QApplication::setActiveWindow(top);
    Settle();
    QWidget* book = tw::qt::WidgetOf(WinWindowFromID(dlg, ID_NOTEBOOK));
    auto* tabs = book ? book->findChild<QTabBar*>() : nullptr;
    ASSERT_TRUE(tabs);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    Settle();
    ASSERT_TRUE(WinIsWindowVisible(page));
  }

  HWND Item(ULONG id) { return WinWindowFromID(page, id); }
  QWidget* Widget(ULONG id) { return tw::qt::WidgetOf(Item(id)); }
  QListWidget* List(ULONG id) { return qobject_cast<QListWidget*>(Widget(id)); }
  QLineEdit* Edit(ULONG id) { return qobject_cast<QLineEdit*>(Widget(id)); }

  void Settle() {
    int n = 0;
    twtest::PumpUntil(
        pm.hab, [&] { return ++n > 3; }, 1000);
  }
  // A real click on a control; its command is handled before this returns.
  void Click(ULONG id) {
    QWidget* w = Widget(id);
    ASSERT_TRUE(w) << "no control " << id;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    Settle();
  }
  void ClickItem(ULONG idList, int row) {
    QListWidget* l = List(idList);
    ASSERT_TRUE(l && row < l->count());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier,
                      l->visualItemRect(l->item(row)).center());
    Settle();
  }
  // Clicks into the field, empties it and types the text key by key.
  void Type(ULONG idField, const std::string& text) {
    QLineEdit* e = Edit(idField);
    ASSERT_TRUE(e);
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, e->rect().center());
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    for (QChar ch : QString::fromStdString(text)) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(e, &press);
    }
    Settle();
  }
  // Clicks the warning's button when it shows; records the name it shows.
  void AnswerWarning(const char* button) {
    warned.clear();
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, button] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowTitle() != QStringLiteral("Warning")) continue;
        HWND dlg = tw::qt::WindowOf(w);
        char name[64];
        WinQueryDlgItemText(dlg, IDT_WARNPLAYER, sizeof name, name);
        warned.push_back(name);
        warningModal = w->windowModality() == Qt::ApplicationModal;
        for (auto* b : w->findChildren<QAbstractButton*>())
          if (b->text() == QString::fromUtf8(button)) {
            poll->stop();
            poll->deleteLater();
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
            return;
          }
      }
    });
    poll->start(10);
  }

  std::vector<std::string> ListTexts(ULONG id) {
    std::vector<std::string> v;
    LONG n = SHORT1FROMMR(WinSendMsg(Item(id), LM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < n; ++i) {
      char buf[300];
      WinSendMsg(Item(id), LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
      v.push_back(buf);
    }
    return v;
  }
  LONG Selected(ULONG id) {
    return static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(Item(id), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
  }
  bool Checked(ULONG id) { return SHORT1FROMMR(WinSendMsg(Item(id), BM_QUERYCHECK, 0, 0)) != 0; }
  std::string Text(ULONG id) {
    char buf[300];
    WinQueryDlgItemText(page, id, sizeof buf, buf);
    return buf;
  }
  // The details the page shows: extensions, the two boxes, the parameters.
  void ExpectShows(const std::vector<std::string>& ext, bool fStartMin, bool fDos,
                   const std::string& params, const char* what) {
    EXPECT_EQ(ListTexts(IDL_EXTENSIONS), ext) << what;
    EXPECT_EQ(Checked(IDC_STARTMIN), fStartMin) << what;
    EXPECT_EQ(Checked(IDC_DOSPROG), fDos) << what;
    EXPECT_EQ(Text(IDE_PARAMS), params) << what;
  }

  twtest::Pm pm;
  HWND dlg = 0, page = 0;  // the notebook and its Players page
  std::string chosen;      // the file dialog's answer; empty: Cancel
  int cFileDialogs = 0;
  tw::FileDialogRequest lastRequest;
  std::vector<std::string> warned;
  bool warningModal = false;
};

TEST_F(PlayersPage, OpensOnTheFirstPlayer) {
  SetPlayers({{"mpg123", "C:\\usr\\bin", "*.MP3;*.MP2;", "-q %f", 0},
              {"play", "C:\\usr\\bin", "*.WAV;", "", 1}});
  Nth(0)->fDOSProg = 1;
  Open();
  EXPECT_EQ(ListTexts(IDL_PLAYERS), (std::vector<std::string>{"mpg123", "play"}));
  EXPECT_EQ(Selected(IDL_PLAYERS), 0);
  ExpectShows({"*.MP3", "*.MP2"}, true, true, "-q %f", "first player");
  ClickItem(IDL_PLAYERS, 1);
  ExpectShows({"*.WAV"}, false, false, "", "second player");
}

// With no player the lists are empty and nothing on the page changes a thing.
TEST_F(PlayersPage, WithoutPlayersNothingChanges) {
  Open();
  EXPECT_TRUE(ListTexts(IDL_PLAYERS).empty());
  EXPECT_EQ(Selected(IDL_PLAYERS), LIT_NONE);
  Type(IDE_EXTENSION, "mp3");
  Click(IDB_ADDEXT);
  Click(IDC_STARTMIN);
  Click(IDC_DOSPROG);
  Type(IDE_PARAMS, "-x %f");
  Click(IDB_REMOVEEXT);
  Click(IDB_CHANGEPLAYER);
  Click(IDB_REMOVEPLAYER);
  EXPECT_EQ(PlayersInfo, nullptr);
  EXPECT_TRUE(ListTexts(IDL_EXTENSIONS).empty());
  EXPECT_EQ(cFileDialogs, 0);  // "Change" without a selection asks nothing
}

TEST_F(PlayersPage, NewAddsAtTheEndSelectedStartingMinimized) {
  SetPlayers({{"mpg123", "C:\\usr\\bin", "*.MP3;", "-q %f"}});
  Open();
  chosen = "D:\\APPS\\PLAYER.EXE";
  Click(IDB_NEWPLAYER);
  EXPECT_EQ(lastRequest.title, "Select the players EXE file");
  EXPECT_EQ(lastRequest.patterns, (std::vector<std::string>{"*.EXE"}));
  EXPECT_EQ(lastRequest.fl, ULONG(FDS_OPEN_DIALOG | FDS_CENTER));
  ASSERT_EQ(Names(), (std::vector<std::string>{"mpg123", "PLAYER.EXE"}));
  PROG_DATA* p = Nth(1);
  EXPECT_STREQ(p->pszPath, "D:\\APPS");
  EXPECT_STREQ(p->pszExtentions, "");
  EXPECT_STREQ(p->szParams, "");
  EXPECT_EQ(p->fStrMin, 0u);
  EXPECT_EQ(p->fDOSProg, 0u);
  EXPECT_EQ(ListTexts(IDL_PLAYERS), (std::vector<std::string>{"mpg123", "PLAYER.EXE"}));
  EXPECT_EQ(Selected(IDL_PLAYERS), 1);
  ExpectShows({}, true, false, "", "new player");

  // One in a root directory keeps the drive alone; the same name again is a
  // second player (for other extensions with other parameters).
  chosen = "C:\\mpv";
  Click(IDB_NEWPLAYER);
  chosen = "C:\\mpv";
  Click(IDB_NEWPLAYER);
  EXPECT_EQ(Names(), (std::vector<std::string>{"mpg123", "PLAYER.EXE", "mpv", "mpv"}));
  EXPECT_STREQ(Nth(2)->pszPath, "C:");
  EXPECT_EQ(Selected(IDL_PLAYERS), 3);

  // Cancel in the file dialog adds nothing.
  chosen.clear();
  Click(IDB_NEWPLAYER);
  EXPECT_EQ(Names().size(), 4u);
  EXPECT_EQ(ListTexts(IDL_PLAYERS).size(), 4u);
}

// The pattern rule: "*." and the extension however it is typed, whole, in
// capitals; a text no song's extension could match is refused. The list and
// the string always agree.
TEST_F(PlayersPage, AddFormsThePatternFromTheField) {
  struct Case {
    const char* typed;
    const char* list;  // the player's string afterwards
  } cases[] = {
      {"mp3", "*.MP3;"},
      {"*.mp3", "*.MP3;"},
      {".mp3", "*.MP3;"},
      {"*mp3", "*.MP3;"},
      {"", ""},
      {"   ", ""},
      {" ogg ", "*.OGG;"},
      {"abcdefghijklmnopqrst", "*.ABCDEFGHIJKLMNOPQRST;"},
      {"*.flac.xyz", ""},  // songs are matched after their last dot
      {"*.", ""},
      {"*", ""},
      {"ä", "*.ä;"},  // only ASCII letters change case
      {"a;b", ""},    // one pattern never becomes two entries
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetPlayers({{"player", "C:\\bin", ""}});
    Open();
    Type(IDE_EXTENSION, c.typed);
    Click(IDB_ADDEXT);
    EXPECT_STREQ(PlayersInfo->pszExtentions, c.list);
    std::vector<std::string> want;
    if (*c.list) want.push_back(std::string(c.list, strlen(c.list) - 1));
    EXPECT_EQ(ListTexts(IDL_EXTENSIONS), want);
    // An added pattern empties the field; one that is refused stays.
    EXPECT_EQ(Text(IDE_EXTENSION).empty(), *c.list != 0 || !*c.typed);
    TearDown();
    SetUp();
  }
}

TEST_F(PlayersPage, PatternOfAnotherPlayerMovesOnlyAfterContinue) {
  SetPlayers({{"mpg123", "C:\\bin", "*.MP3;*.OGG;"}, {"play", "C:\\bin", "*.WAV;"}});
  Open();
  ClickItem(IDL_PLAYERS, 1);

  AnswerWarning("Cancel");
  Type(IDE_EXTENSION, "mp3");
  Click(IDB_ADDEXT);
  EXPECT_EQ(warned, (std::vector<std::string>{"mpg123"}));
  EXPECT_TRUE(warningModal);
  EXPECT_STREQ(Nth(0)->pszExtentions, "*.MP3;*.OGG;");
  EXPECT_STREQ(Nth(1)->pszExtentions, "*.WAV;");
  EXPECT_EQ(ListTexts(IDL_EXTENSIONS), (std::vector<std::string>{"*.WAV"}));
  EXPECT_EQ(Text(IDE_EXTENSION), "mp3");  // kept for another try

  AnswerWarning("Continue");
  Click(IDB_ADDEXT);
  EXPECT_EQ(warned, (std::vector<std::string>{"mpg123"}));
  EXPECT_STREQ(Nth(0)->pszExtentions, "*.OGG;");
  EXPECT_STREQ(Nth(1)->pszExtentions, "*.WAV;*.MP3;");
  EXPECT_EQ(ListTexts(IDL_EXTENSIONS), (std::vector<std::string>{"*.WAV", "*.MP3"}));
  EXPECT_EQ(Text(IDE_EXTENSION), "");
  ClickItem(IDL_PLAYERS, 0);
  EXPECT_EQ(ListTexts(IDL_EXTENSIONS), (std::vector<std::string>{"*.OGG"}));
}

// Entries are compared whole and in any case: "*.MP" is not "*.MP3", and a
// hand-edited "*.mp3" is "*.MP3".
TEST_F(PlayersPage, ConflictsAreWholeEntriesInAnyCase) {
  SetPlayers({{"mpg123", "C:\\bin", "*.MP3;"},
              {"other", "C:\\bin", "*.mp2;*.XM;"},
              {"play", "C:\\bin", ""}});
  Open();
  ClickItem(IDL_PLAYERS, 2);
  Type(IDE_EXTENSION, "mp");
  Click(IDB_ADDEXT);  // no warning: nobody holds "*.MP"
  EXPECT_TRUE(warned.empty());
  EXPECT_STREQ(Nth(0)->pszExtentions, "*.MP3;");
  EXPECT_STREQ(Nth(2)->pszExtentions, "*.MP;");

  AnswerWarning("Continue");
  Type(IDE_EXTENSION, "MP2");
  Click(IDB_ADDEXT);
  EXPECT_EQ(warned, (std::vector<std::string>{"other"}));
  EXPECT_STREQ(Nth(1)->pszExtentions, "*.XM;");
  EXPECT_STREQ(Nth(2)->pszExtentions, "*.MP;*.MP2;");
}

// A pattern the page's player holds already changes nothing and asks
// nothing: the list shows it once, as the string holds it.
TEST_F(PlayersPage, AddingAPatternThePlayerHoldsChangesNothing) {
  SetPlayers({{"mpg123", "C:\\bin", "*.MP3;*.mp2;"}});
  Open();
  for (const char* typed : {"mp3", "*.MP2"}) {
    Type(IDE_EXTENSION, typed);
    Click(IDB_ADDEXT);
  }
  EXPECT_TRUE(warned.empty());
  EXPECT_STREQ(PlayersInfo->pszExtentions, "*.MP3;*.mp2;");
  EXPECT_EQ(ListTexts(IDL_EXTENSIONS), (std::vector<std::string>{"*.MP3", "*.mp2"}));
}

// Remove takes exactly the selected entry, not the first one it begins.
TEST_F(PlayersPage, ExtensionRemoveTakesExactlyTheSelectedEntry) {
  SetPlayers({{"mplayer", "C:\\bin", "*.MPEG;*.MPEG2;*.MPG;"}});
  Open();
  ClickItem(IDL_EXTENSIONS, 1);
  Click(IDB_REMOVEEXT);
  EXPECT_STREQ(PlayersInfo->pszExtentions, "*.MPEG;*.MPG;");
  EXPECT_EQ(ListTexts(IDL_EXTENSIONS), (std::vector<std::string>{"*.MPEG", "*.MPG"}));
  // Without a selection nothing goes.
  Click(IDB_REMOVEEXT);
  EXPECT_STREQ(PlayersInfo->pszExtentions, "*.MPEG;*.MPG;");
  ClickItem(IDL_EXTENSIONS, 0);
  Click(IDB_REMOVEEXT);
  EXPECT_STREQ(PlayersInfo->pszExtentions, "*.MPG;");
}

// Parameters are stored when the field loses the focus, for the player they
// were typed for; templates far longer than 29 characters are kept whole.
TEST_F(PlayersPage, ParametersAreStoredWhenTheFieldLosesTheFocus) {
  SetPlayers({{"mpv", "C:\\usr\\bin", "*.OGG;", "%f"}, {"play", "C:\\usr\\bin", "", "-q %f"}});
  Open();
  const std::string strLong = "--no-video --really-quiet --volume=70 %f";
  Type(IDE_PARAMS, strLong);
  EXPECT_STREQ(Nth(0)->szParams, "%f");  // not before the focus leaves
  ClickItem(IDL_PLAYERS, 1);
  EXPECT_EQ(std::string(Nth(0)->szParams), strLong);
  EXPECT_STREQ(Nth(1)->szParams, "-q %f");
  EXPECT_EQ(Text(IDE_PARAMS), "-q %f");
  ClickItem(IDL_PLAYERS, 0);
  EXPECT_EQ(Text(IDE_PARAMS), strLong);

  // The field stops at 255 bytes, never in the middle of a character.
  std::string strFull(254, 'a');
  Type(IDE_PARAMS, strFull + "\xC3\xA9" + "bcd");
  EXPECT_EQ(Text(IDE_PARAMS), strFull + "b");
  Click(IDC_DOSPROG);
  EXPECT_EQ(std::string(Nth(0)->szParams), strFull + "b");
}

TEST_F(PlayersPage, CheckBoxesSetTheSelectedPlayersOptions) {
  SetPlayers({{"mpv", "C:\\bin", "", "", 0}, {"play", "C:\\bin", "", "", 1}});
  Open();
  EXPECT_TRUE(Checked(IDC_STARTMIN));
  Click(IDC_STARTMIN);
  Click(IDC_DOSPROG);
  EXPECT_EQ(Nth(0)->fStrMin, 1u);
  EXPECT_EQ(Nth(0)->fDOSProg, 1u);
  ClickItem(IDL_PLAYERS, 1);
  Click(IDC_STARTMIN);
  EXPECT_EQ(Nth(1)->fStrMin, 0u);
  EXPECT_EQ(Nth(1)->fDOSProg, 0u);
}

TEST_F(PlayersPage, RemovingTheSecondOfThreeLinksTheOthers) {
  SetPlayers(
      {{"one", "C:\\bin", "*.A;"}, {"two", "C:\\bin", "*.B;"}, {"three", "C:\\bin", "*.C;"}});
  Open();
  ClickItem(IDL_PLAYERS, 1);
  Click(IDB_REMOVEPLAYER);
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(ListTexts(IDL_PLAYERS), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(Selected(IDL_PLAYERS), 0);
  ExpectShows({"*.A"}, false, false, "", "first shown");
  Click(IDB_REMOVEPLAYER);
  Click(IDB_REMOVEPLAYER);
  EXPECT_EQ(PlayersInfo, nullptr);
  EXPECT_TRUE(ListTexts(IDL_PLAYERS).empty());
  // No current player: the details change nothing any more.
  Type(IDE_EXTENSION, "wav");
  Click(IDB_ADDEXT);
  Click(IDC_DOSPROG);
  EXPECT_EQ(PlayersInfo, nullptr);
}

TEST_F(PlayersPage, ChangeKeepsThePlaceAndClearsTheSelection) {
  SetPlayers({{"one", "C:\\bin", "*.A;", "-1"},
              {"two", "C:\\bin", "*.B;", "-2"},
              {"three", "C:\\bin", "*.C;"}});
  Open();
  ClickItem(IDL_PLAYERS, 1);
  chosen = "C:\\opt\\new\\mpv";
  Click(IDB_CHANGEPLAYER);
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "mpv", "three"}));
  EXPECT_STREQ(Nth(1)->pszPath, "C:\\opt\\new");
  EXPECT_STREQ(Nth(1)->pszExtentions, "*.B;");
  EXPECT_STREQ(Nth(1)->szParams, "-2");
  EXPECT_EQ(ListTexts(IDL_PLAYERS), (std::vector<std::string>{"one", "mpv", "three"}));
  EXPECT_EQ(Selected(IDL_PLAYERS), LIT_NONE);
  ExpectShows({"*.B"}, false, false, "-2", "the changed player");

  // Without a selection, "Change" and "Remove" do nothing.
  int cAsked = cFileDialogs;
  Click(IDB_CHANGEPLAYER);
  Click(IDB_REMOVEPLAYER);
  EXPECT_EQ(cFileDialogs, cAsked);
  EXPECT_EQ(Names().size(), 3u);
  // A cancelled file dialog changes nothing.
  ClickItem(IDL_PLAYERS, 2);
  chosen.clear();
  Click(IDB_CHANGEPLAYER);
  EXPECT_STREQ(Nth(2)->pszPlayer, "three");
  EXPECT_EQ(Selected(IDL_PLAYERS), 2);
}

// Escape (the cancel command) leaves the page where it is.
TEST_F(PlayersPage, CancelCommandLeavesThePageInPlace) {
  SetPlayers({{"one", "C:\\bin", "*.A;"}});
  Open();
  ClickItem(IDL_PLAYERS, 0);
  ASSERT_EQ(QApplication::focusWidget(), List(IDL_PLAYERS));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  Settle();
  EXPECT_TRUE(WinIsWindowVisible(dlg));
  WinSendMsg(page, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  Settle();
  EXPECT_TRUE(WinIsWindowVisible(page));
  EXPECT_EQ(ListTexts(IDL_PLAYERS), (std::vector<std::string>{"one"}));
}

// The warning: every way out but "Continue" is "Cancel".
TEST_F(PlayersPage, WarningContinuesOnlyOnContinue) {
  Open();
  struct Case {
    const char* what;
    std::function<void(QWidget*)> answer;
    ULONG want;
  } cases[] = {
      {"Continue",
       [](QWidget* w) {
         for (auto* b : w->findChildren<QAbstractButton*>())
           if (b->text() == QStringLiteral("Continue")) b->click();
       },
       IDB_CONTINUE},
      {"Cancel",
       [](QWidget* w) {
         for (auto* b : w->findChildren<QAbstractButton*>())
           if (b->text() == QStringLiteral("Cancel")) b->click();
       },
       IDB_CANCELWARN},
      {"Escape",
       [](QWidget* w) {
         // The key goes to the focus, which the warning takes when it opens.
         QApplication::setActiveWindow(w);
         QWidget* f = QApplication::focusWidget();
         if (f && f->window() == w) {
           QTest::keyClick(f, Qt::Key_Escape);
           return;
         }
         ADD_FAILURE() << "the warning has not the focus";
         WinDismissDlg(tw::qt::WindowOf(w), IDB_CANCELWARN);
       },
       IDB_CANCELWARN},
      {"closed", [](QWidget* w) { WinPostMsg(tw::qt::WindowOf(w), WM_CLOSE, 0, 0); },
       IDB_CANCELWARN},
  };
  for (const Case& c : cases) {
    std::string shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Warning")) {
          poll.stop();
          char name[64];
          WinQueryDlgItemText(tw::qt::WindowOf(w), IDT_WARNPLAYER, sizeof name, name);
          shown = name;
          c.answer(w);
          return;
        }
    });
    poll.start(10);
    char szName[] = "mpg123";
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, page, fnWarning, 0, DLG_EXTWARNING, szName), c.want)
        << c.what;
    EXPECT_EQ(shown, "mpg123") << c.what;
  }
}

// A picture of the page with two players, left in TW_BINARY_DIR for a look;
// the two arrows stand between the field, "Add" and the extension list.
TEST_F(PlayersPage, PictureWithTwoPlayers) {
  SetPlayers({{"mpg123", "C:\\usr\\bin", "*.MP3;*.MP2;", "-q %f", 0},
              {"play", "C:\\usr\\bin", "*.WAV;*.OGG;*.FLAC;", "-q %f", 1}});
  Open();
  Type(IDE_EXTENSION, "aiff");
  Settle();
  QImage shot = tw::qt::GrabWindow(page);
  if (const char* out = getenv("TW_BINARY_DIR"))
    shot.save(QString::fromUtf8(out) + "/players_page.png");
  for (ULONG id : {ULONG{IDS_ARROWRIGHT}, ULONG{IDS_ARROWDOWN}}) {
    SWP swp;
    WinQueryWindowPos(Item(id), &swp);
    QRgb c = tw::qt::GrabPixel(shot, swp.x + swp.cx / 2, swp.y + swp.cy / 2);
    EXPECT_TRUE(qBlue(c) > 0x80 && qRed(c) < 0x40)
        << id << ": " << std::hex << c;  // the arrow's blue
  }
}

}  // namespace
