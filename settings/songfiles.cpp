// OpenFile, SaveTWL and LoadTWL: the file dialogs of the play queue and the
// song-list file format.
#include "settings/songfiles.h"

#include <cstring>
#include <string>

#include "platform/pmcrt.h"
#include "platform/pmstddlg.h"
#include "queue/handlecmd.h"
#include "settings/profile.h"
#include "settings/settings.h"

#define CCHLINE 400  // the quote, a line of up to 398 characters, the zero

// The first chosen path: in the table when there is one (a path too long for
// szFullFile is only there), else in szFullFile.
static PCSZ FirstChosen(const FILEDLG* pfdg) {
  if (pfdg->papszFQFilename && pfdg->ulFQFCount) return (*pfdg->papszFQFilename)[0];
  return pfdg->szFullFile;
}

// A chosen file: a song list is read entry by entry, a song is queued.
static void QueueChosen(HWND hwnd, PCSZ pszPath, ULONG cmd) {
  std::string strFile = "\"";
  strFile += pszPath;
  if (isSongList(strFile.c_str()) == 1)
    LoadTWL(hwnd, strFile.c_str(), cmd);
  else
    HandleCmd(hwnd, MPFROMP(strFile.c_str()), cmd);
}

ULONG OpenFile(HWND hwnd, ULONG cmd) {
  FILEDLG fdg;
  PCSZ pszDefault = GenOptions.pszDefaultPath;

  // The dialog starts in the remembered directory.
  if (pszDefault && HasDrive(pszDefault)) {
    DosSetDefaultDisk(static_cast<ULONG>(static_cast<UCHAR>(AsciiUpper(pszDefault[0]))) - 0x40);
    DosSetCurrentDir(pszDefault + 2);
  }

  memset(&fdg, 0, sizeof fdg);
  fdg.cbSize = sizeof(FILEDLG);
  fdg.fl = FDS_CENTER | FDS_OPEN_DIALOG;
  if (GenOptions.fNewAction != 0) fdg.fl |= FDS_MULTIPLESEL;
  fdg.pszTitle = const_cast<PSZ>("Select a song");

  // The filter: song lists, then every player's extensions, without the
  // final semicolon. One too long for the field goes through pszIFilter.
  std::string strFilter = "*.TWL;";
  for (PROG_DATA* pProg = PlayersInfo; pProg; pProg = pProg->next)
    if (pProg->pszExtentions) strFilter += pProg->pszExtentions;
  if (strFilter.back() == ';') strFilter.pop_back();
  if (strFilter.size() < sizeof fdg.szFullFile)
    strcpy(fdg.szFullFile, strFilter.c_str());
  else
    fdg.pszIFilter = strFilter.c_str();

  if (!WinFileDlg(HWND_DESKTOP, hwnd, &fdg) || fdg.lReturn != DID_OK) return 0;

  // Remember the directory of the (first) chosen file.
  PCSZ pszFirst = FirstChosen(&fdg);
  if (PCSZ pszSlash = strrchr(pszFirst, '\\')) {
    std::string strDir(pszFirst, static_cast<size_t>(pszSlash - pszFirst) + 1);
    SetOptionString(&GenOptions.pszDefaultPath, strDir.c_str());
    SaveINI();
  }

  if (!fdg.papszFQFilename) {
    QueueChosen(hwnd, fdg.szFullFile, cmd);
  } else {
    PSZ* apszFiles = *fdg.papszFQFilename;
    for (ULONG i = 0; i < fdg.ulFQFCount; i++) QueueChosen(hwnd, apszFiles[i], cmd);
    WinFreeFileDlgList(fdg.papszFQFilename);
  }
  return 0;
}

ULONG SaveTWL(HWND hwnd, LIST_DATA* stList) {
  FILEDLG fdg;
  memset(&fdg, 0, sizeof fdg);
  fdg.cbSize = sizeof(FILEDLG);
  fdg.fl = FDS_CENTER | FDS_SAVEAS_DIALOG;
  fdg.pszTitle = const_cast<PSZ>("Song List file to save...");
  strcpy(fdg.szFullFile, "UNNAMED.TWL");
  if (!WinFileDlg(HWND_DESKTOP, hwnd, &fdg) || fdg.lReturn != DID_OK) return 0;

  FILE* hFile = twfopen(FirstChosen(&fdg), "w");
  if (fdg.papszFQFilename) WinFreeFileDlgList(fdg.papszFQFilename);
  if (!hFile) return 0;
  for (LIST_DATA* pSong = stList; pSong; pSong = pSong->Next)
    fprintf(hFile, "%s\n", pSong->pszFile + 1);
  fclose(hFile);
  return 0;
}

ULONG LoadTWL(HWND hwnd, PCSZ szFile, ULONG cmd) {
  (void)cmd;
  CHAR szLine[CCHLINE] = "\"";
  FILE* hFile = twfopen(szFile + 1, "r");
  if (!hFile) return 0;

  ULONG ulCmd = GenOptions.fNewAction == 2 ? CMD_INSERT : CMD_APPEND;
  // The list ends at the file's end (a last line without a line end is not
  // taken) or at the first line that does not start with a drive.
  while (fgets(szLine + 1, CCHLINE - 1, hFile) && !feof(hFile) && HasDrive(szLine + 1)) {
    szLine[strlen(szLine) - 1] = 0;
    HandleCmd(hwnd, MPFROMP(szLine), ulCmd);
  }
  fclose(hFile);
  return 0;
}
