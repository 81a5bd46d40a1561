// fnSetup, the Players page of the setup notebook: the player list, the
// selected player's parameters, options and extensions; and fnWarning, the
// warning shown before an extension is taken from the player that holds it.
//
// The page edits the nodes of PlayersInfo in place. Everything here runs on
// the main thread; a player thread gets a copy of its player's fields when
// its song is started and never reads the list, so a node or text the page
// replaces or unlinks can be freed at once. Songs keep their own copies of
// the player names they show.
#include "settings/setup.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pmstddlg.h"
#include "resources/ids.h"
#include "settings/settings.h"

static PROG_DATA* Player = nullptr;  // the player the page shows; null: none

static CHAR ToUpperAscii(CHAR c) {
  return (c >= 'a' && c <= 'z') ? static_cast<CHAR>(c - 'a' + 'A') : c;
}

// Equal texts, ASCII letters compared without regard to case (a profile
// edited by hand may hold "*.mp3").
static bool SameEntry(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  return true;
}

// The entries of an extension list ("*.MP3;*.MP2;"), without the ";" and
// without empty pieces.
static void ForEachEntry(PCSZ pszList, const auto& fn) {
  if (!pszList) return;
  for (PCSZ p = pszList; *p;) {
    PCSZ pEnd = strchr(p, ';');
    size_t len = pEnd ? static_cast<size_t>(pEnd - p) : strlen(p);
    if (len && !fn(std::string(p, len))) return;
    p += len;
    if (*p == ';') p++;
  }
}

static bool HoldsEntry(const PROG_DATA* pProg, const std::string& strPattern) {
  bool fFound = false;
  ForEachEntry(pProg->pszExtentions, [&](const std::string& strEntry) {
    fFound = SameEntry(strEntry, strPattern);
    return !fFound;
  });
  return fFound;
}

// Rebuilds the player's extension list from entries; every entry ends in ";".
static void SetEntries(PROG_DATA* pProg, const std::string& strList) {
  SetOptionString(&pProg->pszExtentions, strList.c_str());
}

// Takes every entry equal to the pattern out of the player's list.
static void RemoveEntries(PROG_DATA* pProg, const std::string& strPattern) {
  std::string strKept;
  ForEachEntry(pProg->pszExtentions, [&](const std::string& strEntry) {
    if (!SameEntry(strEntry, strPattern)) strKept += strEntry + ";";
    return true;
  });
  SetEntries(pProg, strKept);
}

// Takes the entry at this place (counted as list 221 shows them) out of the
// player's list; should the list not show that entry there, the first entry
// with the shown text goes. Exactly one entry goes, as one left the list.
static void RemoveEntryAt(PROG_DATA* pProg, LONG lIndex, const std::string& strShown) {
  for (int pass = 0; pass < 2; pass++) {
    std::string strKept;
    bool fRemoved = false;
    LONG i = 0;
    ForEachEntry(pProg->pszExtentions, [&](const std::string& strEntry) {
      bool fHere = pass == 1 || i == lIndex;
      i++;
      if (!fRemoved && fHere && strEntry == strShown)
        fRemoved = true;
      else
        strKept += strEntry + ";";
      return true;
    });
    if (fRemoved) {
      SetEntries(pProg, strKept);
      return;
    }
  }
}

// The node at a place of the list, or null.
static PROG_DATA* PlayerAt(LONG lIndex) {
  PROG_DATA* pProg = lIndex >= 0 ? PlayersInfo : nullptr;
  for (; pProg && lIndex > 0; lIndex--) pProg = pProg->next;
  return pProg;
}

static void FreePlayer(PROG_DATA* pProg) {
  free(pProg->pszPlayer);
  free(pProg->pszPath);
  free(pProg->pszExtentions);
  free(pProg);
}

static LONG SelectedIndex(HWND hwnd, ULONG idList) {
  return static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(hwnd, idList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
}

// The text of a list entry, whole.
static std::string ItemText(HWND hwnd, ULONG idList, LONG lIndex) {
  LONG cch = static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(hwnd, idList, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(lIndex), MPVOID)));
  if (cch < 0) return std::string();
  std::string strText(static_cast<size_t>(cch) + 1, '\0');
  WinSendDlgItemMsg(hwnd, idList, LM_QUERYITEMTEXT, MPFROM2SHORT(lIndex, cch + 1),
                    MPFROMP(strText.data()));
  strText.resize(strlen(strText.c_str()));
  return strText;
}

// The first cbMax bytes of a text, not cutting a UTF-8 character in two.
static std::string CutUtf8(const std::string& strText, size_t cbMax) {
  if (strText.size() <= cbMax) return strText;
  while (cbMax > 0 && (static_cast<UCHAR>(strText[cbMax]) & 0xC0) == 0x80) cbMax--;
  return strText.substr(0, cbMax);
}

static std::string DlgItemText(HWND hwnd, ULONG idItem) {
  LONG cch = WinQueryDlgItemTextLength(hwnd, idItem);
  std::string strText(static_cast<size_t>(cch > 0 ? cch : 0) + 1, '\0');
  WinQueryDlgItemText(hwnd, idItem, static_cast<LONG>(strText.size()), strText.data());
  strText.resize(strlen(strText.c_str()));
  return strText;
}

// The pattern for the text of field 216: "*." and the extension typed, in
// capitals. The extension may be typed as "mp3", ".mp3", "*mp3" or "*.mp3";
// blanks around it are dropped. Songs are matched by the part of their name
// after the last dot, so an extension is whole (a cut one would match no
// song) and holds no dot of its own; the field's limit bounds its length.
// Empty when there is nothing to add; a ";" would split the entry in two.
static std::string PatternFromField(HWND hwnd) {
  std::string strText = DlgItemText(hwnd, IDE_EXTENSION);
  size_t first = strText.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  strText = strText.substr(first, strText.find_last_not_of(' ') - first + 1);
  if (strText[0] == '*') strText.erase(0, 1);
  if (!strText.empty() && strText[0] == '.') strText.erase(0, 1);
  if (strText.empty() || strText.find_first_of(";.") != std::string::npos) return std::string();
  std::string strPattern = "*." + strText;
  for (CHAR& c : strPattern) c = ToUpperAscii(c);
  return strPattern;
}

// Shows the player: its extensions, its two options and its parameters.
static void ShowPlayer(HWND hwnd, const PROG_DATA* pProg) {
  WinSendDlgItemMsg(hwnd, IDL_EXTENSIONS, LM_DELETEALL, MPVOID, MPVOID);
  ForEachEntry(pProg->pszExtentions, [&](const std::string& strEntry) {
    WinSendDlgItemMsg(hwnd, IDL_EXTENSIONS, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                      MPFROMP(strEntry.c_str()));
    return true;
  });
  WinSendDlgItemMsg(hwnd, IDC_DOSPROG, BM_SETCHECK, MPFROMSHORT(pProg->fDOSProg ? 1 : 0), MPVOID);
  WinSendDlgItemMsg(hwnd, IDC_STARTMIN, BM_SETCHECK, MPFROMSHORT(pProg->fStrMin == 0 ? 1 : 0),
                    MPVOID);
  WinSetDlgItemText(hwnd, IDE_PARAMS, pProg->szParams);
}

// The file dialog for a player's executable. True with the chosen path.
static bool ChoosePlayer(HWND hwnd, std::string* pstrPath) {
  static const CHAR szFDlgTitle[28] = "Select the players EXE file";
  FILEDLG FileDlgData;
  memset(&FileDlgData, 0, sizeof FileDlgData);
  FileDlgData.cbSize = sizeof(FILEDLG);
  FileDlgData.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  FileDlgData.pszTitle = const_cast<PSZ>(szFDlgTitle);
  strcpy(FileDlgData.szFullFile, "*.EXE");
  if (!WinFileDlg(HWND_DESKTOP, hwnd, &FileDlgData) || FileDlgData.lReturn != DID_OK) return false;
  if (FileDlgData.papszFQFilename && FileDlgData.ulFQFCount)
    *pstrPath = (*FileDlgData.papszFQFilename)[0];  // too long for szFullFile
  else
    *pstrPath = FileDlgData.szFullFile;
  if (FileDlgData.papszFQFilename) WinFreeFileDlgList(FileDlgData.papszFQFilename);
  return !pstrPath->empty();
}

// Gives the player the executable of a path: the name after its last
// backslash, the directory before it.
static void SetExecutable(PROG_DATA* pProg, const std::string& strPath) {
  size_t slash = strPath.rfind('\\');
  std::string strDir = slash == std::string::npos ? std::string() : strPath.substr(0, slash);
  std::string strName = slash == std::string::npos ? strPath : strPath.substr(slash + 1);
  SetOptionString(&pProg->pszPlayer, strName.c_str());
  SetOptionString(&pProg->pszPath, strDir.c_str());
}

static void NewPlayer(HWND hwnd) {
  std::string strPath;
  if (!ChoosePlayer(hwnd, &strPath)) return;
  auto* pNew = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
  if (!pNew) return;
  SetExecutable(pNew, strPath);
  SetOptionString(&pNew->pszExtentions, "");
  PROG_DATA** ppLast = &PlayersInfo;
  while (*ppLast) ppLast = &(*ppLast)->next;
  *ppLast = pNew;
  Player = pNew;
  LONG lIndex = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDL_PLAYERS, LM_INSERTITEM,
                                               MPFROMSHORT(LIT_END), MPFROMP(pNew->pszPlayer)));
  WinSendDlgItemMsg(hwnd, IDL_PLAYERS, LM_SELECTITEM, MPFROMSHORT(lIndex), MPFROMSHORT(TRUE));
}

static void ChangePlayer(HWND hwnd) {
  LONG lIndex = SelectedIndex(hwnd, IDL_PLAYERS);
  PROG_DATA* pProg = PlayerAt(lIndex);
  if (!pProg) return;
  std::string strPath;
  if (!ChoosePlayer(hwnd, &strPath)) return;
  SetExecutable(pProg, strPath);
  WinSendDlgItemMsg(hwnd, IDL_PLAYERS, LM_DELETEITEM, MPFROMSHORT(lIndex), MPVOID);
  WinSendDlgItemMsg(hwnd, IDL_PLAYERS, LM_INSERTITEM, MPFROMSHORT(lIndex),
                    MPFROMP(pProg->pszPlayer));
}

static void RemovePlayer(HWND hwnd) {
  LONG lIndex = SelectedIndex(hwnd, IDL_PLAYERS);
  PROG_DATA* pProg = PlayerAt(lIndex);
  if (!pProg) return;
  WinSendDlgItemMsg(hwnd, IDL_PLAYERS, LM_DELETEITEM, MPFROMSHORT(lIndex), MPVOID);
  PROG_DATA** ppLink = &PlayersInfo;
  while (*ppLink != pProg) ppLink = &(*ppLink)->next;
  *ppLink = pProg->next;
  if (Player == pProg) Player = nullptr;
  FreePlayer(pProg);
  // The first remaining player is shown; with none left the details stay
  // as they are and change nothing.
  WinSendDlgItemMsg(hwnd, IDL_PLAYERS, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
}

// Asks whether the pattern may be taken from the named player. Only
// "Continue" says yes.
static bool ConfirmTakeOver(HWND hwnd, PCSZ pszHolder) {
  PSZ pszExeFile = strdup(pszHolder ? pszHolder : "");
  if (!pszExeFile) return false;
  ULONG ulReply = WinDlgBox(HWND_DESKTOP, hwnd, fnWarning, NULLHANDLE, DLG_EXTWARNING, pszExeFile);
  free(pszExeFile);
  return ulReply == IDB_CONTINUE;
}

static void AddExtension(HWND hwnd) {
  std::string strPattern = PatternFromField(hwnd);
  if (strPattern.empty() || !Player) return;

  // Held already by the page's player: the list shows it; nothing to add.
  if (HoldsEntry(Player, strPattern)) {
    WinSetDlgItemText(hwnd, IDE_EXTENSION, "");
    return;
  }
  // Held by another player: taken from it (and from any other that holds
  // it too, so that the page's player really gets these files) once the
  // user agrees to the warning naming the first one.
  PROG_DATA* TmpPlayer = PlayersInfo;
  while (TmpPlayer && !HoldsEntry(TmpPlayer, strPattern)) TmpPlayer = TmpPlayer->next;
  if (TmpPlayer) {
    if (!ConfirmTakeOver(hwnd, TmpPlayer->pszPlayer)) return;
    // The warning ran a message loop of its own; the page is still the only
    // editor of the list, so its player is still linked.
    for (PROG_DATA* pProg = PlayersInfo; pProg; pProg = pProg->next)
      if (pProg != Player && HoldsEntry(pProg, strPattern)) RemoveEntries(pProg, strPattern);
  }

  WinSendDlgItemMsg(hwnd, IDL_EXTENSIONS, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                    MPFROMP(strPattern.c_str()));
  WinSetDlgItemText(hwnd, IDE_EXTENSION, "");
  std::string strList = Player->pszExtentions ? Player->pszExtentions : "";
  SetEntries(Player, strList + strPattern + ";");
}

static void RemoveExtension(HWND hwnd) {
  LONG lIndex = SelectedIndex(hwnd, IDL_EXTENSIONS);
  if (lIndex < 0 || !Player) return;
  std::string szLBItem = ItemText(hwnd, IDL_EXTENSIONS, lIndex);
  WinSendDlgItemMsg(hwnd, IDL_EXTENSIONS, LM_DELETEITEM, MPFROMSHORT(lIndex), MPVOID);
  RemoveEntryAt(Player, lIndex, szLBItem);
}

// Parameters as typed, up to what szParams holds.
static void StoreParams(HWND hwnd) {
  std::string strText = CutUtf8(DlgItemText(hwnd, IDE_PARAMS), sizeof Player->szParams - 1);
  memcpy(Player->szParams, strText.c_str(), strText.size() + 1);
}

MRESULT EXPENTRY fnSetup(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      // The About page has none of these controls: only Player is set.
      WinSendDlgItemMsg(hwnd, IDE_PARAMS, EM_SETTEXTLIMIT,
                        MPFROMSHORT(sizeof PlayersInfo->szParams - 1), MPVOID);
      for (PROG_DATA* pProg = PlayersInfo; pProg; pProg = pProg->next)
        WinSendDlgItemMsg(hwnd, IDL_PLAYERS, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                          MPFROMP(pProg->pszPlayer ? pProg->pszPlayer : ""));
      if (PlayersInfo)
        WinSendDlgItemMsg(hwnd, IDL_PLAYERS, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
      Player = PlayersInfo;
      break;

    case WM_CONTROL: {
      USHORT id = SHORT1FROMMP(mp1);
      USHORT usNotify = SHORT2FROMMP(mp1);
      if (id == IDL_PLAYERS && usNotify == LN_SELECT) {
        PROG_DATA* pProg = PlayerAt(SelectedIndex(hwnd, IDL_PLAYERS));
        if (!pProg) return 0;  // the selection was cleared: the details stay
        Player = pProg;
        ShowPlayer(hwnd, Player);
        return 0;
      }
      if (!Player) return 0;
      // The check boxes: the model follows the box, whatever notification
      // came, so the two never disagree.
      if (id == IDC_STARTMIN) {
        Player->fStrMin =
            SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDC_STARTMIN, BM_QUERYCHECK, MPVOID, MPVOID)) ? 0
                                                                                               : 1;
      } else if (id == IDC_DOSPROG) {
        Player->fDOSProg =
            SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDC_DOSPROG, BM_QUERYCHECK, MPVOID, MPVOID)) ? 1
                                                                                              : 0;
      } else if (id == IDE_PARAMS && usNotify == EN_KILLFOCUS) {
        StoreParams(hwnd);
      }
      return 0;
    }

    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case IDB_NEWPLAYER: NewPlayer(hwnd); break;
        case IDB_CHANGEPLAYER: ChangePlayer(hwnd); break;
        case IDB_REMOVEPLAYER: RemovePlayer(hwnd); break;
        case IDB_ADDEXT: AddExtension(hwnd); break;
        case IDB_REMOVEEXT: RemoveExtension(hwnd); break;
        default: break;  // Escape and the like: the page stays in the notebook
      }
      return 0;

    default: break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY fnWarning(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      WinSetDlgItemText(hwnd, IDT_WARNPLAYER, static_cast<PCSZ>(mp2));
      WinAlarm(HWND_DESKTOP, WA_NOTE);
      break;
    case WM_COMMAND:
      // Escape (DID_CANCEL) answers as "Cancel" does: nothing is taken away
      // without the user's "Continue".
      WinDismissDlg(hwnd, SHORT1FROMMP(mp1) == IDB_CONTINUE ? IDB_CONTINUE : IDB_CANCELWARN);
      return 0;
    default: break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
