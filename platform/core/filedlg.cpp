// WinFileDlg: turns the FILEDLG into a request, has it answered (by the test
// seam or the toolkit's dialog) and fills in what the user chose.
#include "platform/core/filedlg.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/bsedos.h"
#include "platform/core/wincore.h"
#include "platform/dos/paths.h"

namespace tw {
namespace {

// Runs a file dialog on behalf of a FILEDLG: the structure is read into a request, one of two
// registered callbacks answers it, and the answer is written back into the same structure. An
// answerer takes precedence over a shower, and only the shower goes through RunOnGuiThread. g_lock
// guards both callbacks and the set of result tables, and is not held while a callback runs. A
// result table belongs to the program until it is passed to WinFreeFileDlgList, which accepts only
// pointers still in the set.
std::mutex g_lock;
FileDialogShower g_shower = nullptr;
FileDialogAnswerer g_answerer;
std::set<PSZ*> g_tables;  // tables handed out and not yet freed

// The process's current drive and directory: "X:\dir\" (or "X:\").
std::string CurrentDirectory() {
  ULONG ulDisk = 3, ulMap = 0;
  DosQueryCurrentDisk(&ulDisk, &ulMap);
  // Drives count from 1 for A, so 3 gives 'A' + 3 - 1 = 'C' and the text "C:\".
  std::string strDir(std::string(1, static_cast<char>('A' + ulDisk - 1)) + ":\\");
  std::string buf(CCHMAXPATH, '\0');
  ULONG cb = static_cast<ULONG>(buf.size());
  APIRET rc = DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(buf.data()), &cb);
  if (rc == ERROR_BUFFER_OVERFLOW) {
    buf.assign(cb, '\0');
    rc = DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(buf.data()), &cb);
  }
  // An empty directory means the root; adding nothing keeps "C:\" from getting a second backslash.
  if (rc == NO_ERROR && buf[0]) {
    strDir += buf.c_str();
    strDir += '\\';
  }
  return strDir;
}

// The request's directory, patterns and name from szFullFile (or the long
// filter): "[dir\]pattern;pattern" or "[dir\]name".
void ParseInitial(const FILEDLG& fd, FileDialogRequest* req) {
  std::string strText = fd.pszIFilter
                            ? std::string(fd.pszIFilter)
                            : std::string(fd.szFullFile, strnlen(fd.szFullFile, CCHMAXPATH));
  // Only the text before the first semicolon is searched for a directory, so a slash in a later
  // pattern is not taken for one.
  std::string strFirst = strText.substr(0, strText.find(';'));
  size_t iSlash = strFirst.find_last_of("\\/");
  // A drive without a slash splits at the colon: "D:*.MP3" gives the directory part "D:" and
  // leaves "*.MP3".
  if (iSlash == std::string::npos && strFirst.size() >= 2 && strFirst[1] == ':') iSlash = 1;
  req->directory = CurrentDirectory();
  if (iSlash != std::string::npos) {
    std::string strHost;
    // If the conversion fails, the current directory stays in the request, but the directory text
    // is still cut off below.
    if (dos::DriveToHost(strText.substr(0, iSlash + 1), &strHost) == NO_ERROR) {
      req->directory = dos::HostToDrive(strHost);
      if (req->directory.back() != '\\') req->directory += '\\';
    }
    strText.erase(0, iSlash + 1);
  }
  if (strText.find_first_of("*?") == std::string::npos) {
    req->fileName = strText;
    return;
  }
  size_t i = 0;
  while (i <= strText.size()) {
    size_t j = strText.find(';', i);
    if (j == std::string::npos) j = strText.size();
    std::string strPattern = strText.substr(i, j - i);
    // Empty pieces are dropped, so "*.MP3;;*.WAV" gives two patterns.
    if (!strPattern.empty()) req->patterns.push_back(strPattern);
    i = j + 1;
  }
}

PAPSZ MakeTable(const std::vector<std::string>& files) {
  // The extra zeroed entry is the null terminator at which WinFreeFileDlgList stops.
  auto* apsz = static_cast<PSZ*>(calloc(files.size() + 1, sizeof(PSZ)));
  if (!apsz) return nullptr;
  for (size_t i = 0; i < files.size(); ++i) {
    apsz[i] = strdup(files[i].c_str());
    if (!apsz[i]) {
      for (size_t k = 0; k < i; ++k) free(apsz[k]);
      free(apsz);
      return nullptr;
    }
  }
  std::lock_guard g(g_lock);
  g_tables.insert(apsz);
  return reinterpret_cast<PAPSZ>(apsz);
}

}  // namespace

void setFileDialogShower(FileDialogShower shower) {
  std::lock_guard g(g_lock);
  g_shower = shower;
}

void setFileDialogAnswerer(FileDialogAnswerer answerer) {
  std::lock_guard g(g_lock);
  g_answerer = std::move(answerer);
}

}  // namespace tw

HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild) {
  if (!pfild) return 0;
  tw::FileDialogRequest req;
  req.hwndParent = hwndParent;
  req.hwndOwner = hwndOwner;
  req.fl = pfild->fl;
  // A save dialog yields one file. The steps below must test req.fl, not pfild->fl, to see the
  // flag removed.
  if (pfild->fl & FDS_SAVEAS_DIALOG) req.fl &= ~static_cast<ULONG>(FDS_MULTIPLESEL);
  if (pfild->pszTitle) req.title = pfild->pszTitle;
  if (pfild->pszOKButton) req.okButton = pfild->pszOKButton;
  tw::ParseInitial(*pfild, &req);

  tw::FileDialogAnswerer answerer;
  tw::FileDialogShower shower;
  {
    std::lock_guard g(tw::g_lock);
    answerer = tw::g_answerer;
    shower = tw::g_shower;
  }
  tw::FileDialogAnswer ans;
  if (answerer) {
    ans = answerer(req);
  } else if (shower) {
    bool fShown = false;
    tw::core::RunOnGuiThread([&] { fShown = shower(req, &ans); });
    // When nothing could be shown, the result fields of the FILEDLG stay untouched and 0 is
    // returned; a cancelled dialog returns HWND_DESKTOP with DID_CANCEL instead.
    if (!fShown) return 0;
  } else {
    return 0;  // nothing here can show a dialog
  }

  pfild->lSRC = 0;
  pfild->papszFQFilename = nullptr;
  pfild->ulFQFCount = 0;
  if (!ans.fOk || ans.files.empty()) {
    pfild->lReturn = DID_CANCEL;
    return HWND_DESKTOP;
  }
  if (!(req.fl & FDS_MULTIPLESEL)) ans.files.resize(1);
  pfild->lReturn = DID_OK;
  pfild->ulFQFCount = static_cast<ULONG>(ans.files.size());
  bool fFits = true;
  // Strictly less than CCHMAXPATH, to leave room for the terminating null.
  for (const std::string& s : ans.files) fFits = fFits && s.size() < CCHMAXPATH;
  const std::string& strFirst = ans.files.front();
  if (strFirst.size() < CCHMAXPATH)
    memcpy(pfild->szFullFile, strFirst.c_str(), strFirst.size() + 1);
  else
    pfild->szFullFile[0] = 0;
  // A path too long for the field still reaches the program, in the table.
  if ((req.fl & FDS_MULTIPLESEL) || !fFits) {
    pfild->papszFQFilename = tw::MakeTable(ans.files);
    if (!pfild->papszFQFilename) {
      pfild->lReturn = DID_CANCEL;  // out of memory: as if nothing was chosen
      pfild->ulFQFCount = 0;
    }
  }
  return HWND_DESKTOP;
}

BOOL WinFreeFileDlgList(PAPSZ papszFQFilename) {
  if (!papszFQFilename) return FALSE;
  auto* apsz = reinterpret_cast<PSZ*>(papszFQFilename);
  {
    std::lock_guard g(tw::g_lock);
    // Erasing both checks and claims the table: a second call, or a pointer not handed out here,
    // gets FALSE before anything is dereferenced.
    if (!tw::g_tables.erase(apsz)) return FALSE;
  }
  for (PSZ* p = apsz; *p; ++p) free(*p);
  free(apsz);
  return TRUE;
}
