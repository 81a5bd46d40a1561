// OpenFile, SaveTWL and LoadTWL: the file dialogs of the play queue and the
// song-list file format.
#include "settings/songfiles.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/pmcrt.h"
#include "platform/pmstddlg.h"
#include "queue/handlecmd.h"
#include "settings/playlists.h"
#include "settings/profile.h"
#include "settings/settings.h"

// Lines of a song-list stream, read whole up to the longest path a file can
// have; the layer's text mode has already turned CR LF into one line end and
// ended the data at a Ctrl-Z. Any byte may stand in a line.
class LineReader {
 public:
  explicit LineReader(FILE* hFile) : hFile_(hFile) {}

  struct Line {
    std::string strText;    // without its line end
    bool fEnded = false;    // a line end followed (a last line may have none)
    bool fTooLong = false;  // longer than any path: strText holds only its start
    bool fZero = false;     // holds a zero byte, so it names no file
  };

  // The next line, or false at the end of the data.
  bool Next(Line* pLine) {
    pLine->strText.clear();
    pLine->fEnded = pLine->fTooLong = pLine->fZero = false;
    bool fAny = false;
    for (;;) {
      if (pos_ == len_) {
        len_ = fread(achBuf_, 1, sizeof achBuf_, hFile_);
        pos_ = 0;
        if (len_ == 0) return fAny;
      }
      fAny = true;
      const char* pchStart = achBuf_ + pos_;
      const char* pchEnd = static_cast<const char*>(memchr(pchStart, '\n', len_ - pos_));
      size_t cb = pchEnd ? static_cast<size_t>(pchEnd - pchStart) : len_ - pos_;
      size_t cbRoom = CCHMAXDRIVEPATH - pLine->strText.size();
      if (cb > cbRoom) pLine->fTooLong = true;
      pLine->strText.append(pchStart, cb < cbRoom ? cb : cbRoom);
      if (memchr(pchStart, 0, cb)) pLine->fZero = true;
      pos_ += cb;
      if (pchEnd) {
        pos_++;
        pLine->fEnded = true;
        return true;
      }
    }
  }

 private:
  FILE* hFile_;
  char achBuf_[65536];
  size_t pos_ = 0, len_ = 0;
};

// The first chosen path: in the table when there is one (a path too long for
// szFullFile is only there), else in szFullFile.
static PCSZ FirstChosen(const FILEDLG* pfdg) {
  if (pfdg->papszFQFilename && pfdg->ulFQFCount) return (*pfdg->papszFQFilename)[0];
  return pfdg->szFullFile;
}

BOOL isListFile(PCSZ pszFile) {
  return ListKindOf(pszFile) != LK_SONG;
}

ULONG QueueFile(HWND hwnd, PCSZ pszFile, ULONG cmd) {
  switch (ULONG ulKind = ListKindOf(pszFile)) {
    case LK_TWL: return LoadTWL(hwnd, pszFile, cmd);
    case LK_M3U:
    case LK_M3U8:
    case LK_PLS: return LoadPlaylist(hwnd, pszFile, ulKind);
    case LK_FOLDER: return LoadFolder(hwnd, pszFile);
    default: return LONGFROMMR(HandleCmd(hwnd, MPFROMP(pszFile), cmd));
  }
}

// A chosen file: a song list is read entry by entry, a song is queued.
static void QueueChosen(HWND hwnd, PCSZ pszPath, ULONG cmd) {
  std::string strFile = "\"";
  strFile += pszPath;
  QueueFile(hwnd, strFile.c_str(), cmd);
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
  // A folder may be chosen too: its songs are queued.
  fdg.fl = FDS_CENTER | FDS_OPEN_DIALOG | FDS_FOLDER_OK;
  if (GenOptions.fNewAction != 0) fdg.fl |= FDS_MULTIPLESEL;
  fdg.pszTitle = const_cast<PSZ>("Select a song");

  // The filter: song lists and playlists, then every player's extensions, without the
  // final semicolon. One too long for the field goes through pszIFilter.
  std::string strFilter = "*.TWL;*.M3U;*.M3U8;*.PLS;";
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

// Tells the user that the song list could not be written, and why.
static void SaveFailed(HWND hwnd, PCSZ pszFile, int err) {
  std::string strText = "The song list could not be saved:\n";
  strText += pszFile;
  strText += "\n";
  strText += strerror(err);
  WinMessageBox(HWND_DESKTOP, hwnd, strText.c_str(), "Tunewell: Error!", 0, MB_OK | MB_MOVEABLE);
}

// Whether a song-list line can hold the path: a line feed in it would split
// the line in two, and a Ctrl-Z would end the list where it is read.
static bool FitsOnALine(PCSZ pszPath) {
  return !strchr(pszPath, '\n') && !strchr(pszPath, '\x1A');
}

// Writes the songs from stList as a song list, one path a line. Songs whose
// path no line can hold are left out and counted in *pcLeftOut: written,
// they would lose the songs after them when the list is read.
static BOOL WriteTWL(PCSZ pszName, LIST_DATA* stList, int* perr, ULONG* pcLeftOut) {
  *pcLeftOut = 0;
  FILE* hFile = twfopen(pszName, "w");
  if (!hFile) {
    *perr = errno;
    return FALSE;
  }
  bool fOk = true;
  for (LIST_DATA* pSong = stList; pSong && fOk; pSong = pSong->Next) {
    if (!FitsOnALine(pSong->pszFile + 1)) {
      ++*pcLeftOut;
      continue;
    }
    fOk = fprintf(hFile, "%s\n", pSong->pszFile + 1) >= 0;
  }
  int err = fOk ? 0 : errno;
  if (fclose(hFile) != 0 && fOk) {
    fOk = false;
    err = errno;
  }
  *perr = err;
  return fOk;
}

// Tells the user which songs a saved song list does not hold.
static void TellLeftOut(HWND hwnd, PCSZ pszFile, ULONG cLeftOut) {
  std::string strText = std::to_string(cLeftOut);
  strText += cLeftOut == 1 ? " song of the queue has a line break in its name\nand was"
                           : " songs of the queue have a line break in their names\nand were";
  strText += " left out of the song list\n";
  strText += pszFile;
  strText += "\nA list saved as .m3u8 holds every song.";
  WinMessageBox(HWND_DESKTOP, hwnd, strText.c_str(), "Tunewell: Warning!", 0, MB_OK | MB_MOVEABLE);
}

ULONG SaveTWL(HWND hwnd, LIST_DATA* stList) {
  FILEDLG fdg;
  memset(&fdg, 0, sizeof fdg);
  fdg.cbSize = sizeof(FILEDLG);
  fdg.fl = FDS_CENTER | FDS_SAVEAS_DIALOG;
  fdg.pszTitle = const_cast<PSZ>("Song List file to save...");
  strcpy(fdg.szFullFile, "UNNAMED.TWL");
  if (!WinFileDlg(HWND_DESKTOP, hwnd, &fdg) || fdg.lReturn != DID_OK) return 0;
  std::string strName = FirstChosen(&fdg);
  if (fdg.papszFQFilename) WinFreeFileDlgList(fdg.papszFQFilename);

  // The old list stays whole until the new one is complete on disk: the
  // stream writes a new file that its closing puts in place.
  int err = 0;
  ULONG cLeftOut = 0;
  BOOL fOk = ListKindOf(("\"" + strName).c_str()) == LK_M3U8
                 ? WriteM3U8(strName.c_str(), stList, &err)
                 : WriteTWL(strName.c_str(), stList, &err, &cLeftOut);
  if (!fOk)
    SaveFailed(hwnd, strName.c_str(), err);
  else if (cLeftOut)
    TellLeftOut(hwnd, strName.c_str(), cLeftOut);
  return 0;
}

ULONG LoadTWL(HWND hwnd, PCSZ szFile, ULONG cmd) {
  (void)cmd;
  // Regular files only: a FIFO or a device is refused without waiting.
  FILE* hFile = twfopen(szFile + 1, "r");
  if (!hFile) return 0;

  ULONG ulCmd = GenOptions.fNewAction == 2 ? CMD_INSERT : CMD_APPEND;
  // The list ends at the file's end (a last line without a line end is not
  // taken) or at the first line that does not start with a drive; a line
  // that can name no file (a zero byte in it, longer than any path) ends it
  // as well.
  LineReader reader(hFile);
  LineReader::Line line;
  std::string strFile;
  while (reader.Next(&line) && line.fEnded && !line.fTooLong && !line.fZero &&
         HasDrive(line.strText.c_str())) {
    strFile = "\"" + line.strText;
    HandleCmd(hwnd, MPFROMP(strFile.c_str()), ulCmd);
  }
  fclose(hFile);
  return 0;
}

// A name of the drag information, whatever its length.
static std::string QueryDragName(HSTR hstr) {
  std::string strName(DrgQueryStrNameLen(hstr) + 1, '\0');
  strName.resize(DrgQueryStrName(hstr, static_cast<ULONG>(strName.size()), strName.data()));
  return strName;
}

std::vector<std::string> DroppedFiles(PDRAGINFO pDraginfo) {
  DrgAccessDraginfo(pDraginfo);
  ULONG cItems = DrgQueryDragitemCount(pDraginfo);
  if (GenOptions.fNewAction == 0 && cItems > 1) cItems = 1;
  std::vector<std::string> files;
  for (ULONG i = 0; i < cItems; i++) {
    PDRAGITEM pItem = DrgQueryDragitemPtr(pDraginfo, i);
    if (!pItem) continue;
    files.push_back("\"" + QueryDragName(pItem->hstrContainerName) +
                    QueryDragName(pItem->hstrSourceName));
  }
  DrgFreeDraginfo(pDraginfo);
  return files;
}
