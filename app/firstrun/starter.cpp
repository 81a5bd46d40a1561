// The starter profile: the players the deps script installs, found on the
// host's search path, bound in the order of the player list.
#include "app/firstrun/starter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos/paths.h"
#include "platform/pmprf.h"
#include "settings/profile.h"
#include "settings/settings.h"

namespace fs = std::filesystem;

namespace {

struct STARTER {
  const char* pszPlayer;
  const char* pszParams;
  const char* pszExtentions;
};

// The first player claiming an extension plays it.
const STARTER aStarters[] = {
    {"mpg123", "-q %f", "*.MP3;*.MP2;"},
    {"play", "-q %f", "*.WAV;*.OGG;*.FLAC;"},
};

bool IsExecutable(const fs::path& p) {
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  if (ec || !fs::is_regular_file(st)) return false;
  fs::perms x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (st.permissions() & x) != fs::perms::none;
}

// The drive form of an absolute host directory, without a trailing
// backslash ("/usr/bin" is "C:\usr\bin"). False for what drive form cannot
// name.
bool DriveDir(const fs::path& dir, std::string* pszDrive) {
  std::string host = dir.lexically_normal().string();
  if (host.empty() || host[0] != '/' || !tw::dos::HasDriveForm(host)) return false;
  *pszDrive = tw::dos::HostToDrive(host);
  while (pszDrive->size() > 2 && pszDrive->back() == '\\') pszDrive->pop_back();
  return true;
}

// The directory, in drive form, of the first executable pszName on the
// search path; only absolute directories count, so the result does not
// depend on the directory the program was started in.
bool FindOnPath(const char* pszName, std::string* pszDir) {
  const char* path = getenv("PATH");
  std::string_view rest = path ? path : "";
  while (true) {
    size_t colon = rest.find(':');
    fs::path dir(std::string(rest.substr(0, colon)));
    if (dir.is_absolute() && IsExecutable(dir / pszName) && DriveDir(dir, pszDir)) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// The song dialog opens in ~/Music when there is one, else in the home
// directory; otherwise the profile keeps the default "C:\".
void SetStartPath(void) {
  const char* home = getenv("HOME");
  if (!home || home[0] != '/') return;
  std::error_code ec;
  fs::path dir = fs::path(home) / "Music";
  if (!fs::is_directory(dir, ec)) dir = home;
  std::string drive;
  if (!fs::is_directory(dir, ec) || !DriveDir(dir, &drive)) return;
  if (drive.back() != '\\') drive += '\\';
  SetOptionString(&GenOptions.pszDefaultPath, drive.c_str());
}

}  // namespace

int BindStarterPlayers(void) {
  PROG_DATA** ppLast = &PlayersInfo;
  while (*ppLast) ppLast = &(*ppLast)->next;
  int cBound = 0;
  for (const STARTER& s : aStarters) {
    std::string dir;
    if (!FindOnPath(s.pszPlayer, &dir)) continue;
    PROG_DATA* pProg = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
    if (!pProg) break;
    SetOptionString(&pProg->pszPlayer, s.pszPlayer);
    SetOptionString(&pProg->pszPath, dir.c_str());
    snprintf(pProg->szParams, sizeof pProg->szParams, "%s", s.pszParams);
    pProg->fStrMin = 1;  // a console player needs no minimized session
    SetOptionString(&pProg->pszExtentions, s.pszExtentions);
    *ppLast = pProg;
    ppLast = &pProg->next;
    ++cBound;
  }
  if (cBound) SetStartPath();
  return cBound;
}

// No application in the open profile but "Tunewell".
static bool OnlyMainApp(void) {
  ULONG cb = 0;
  if (!PrfQueryProfileSize(hINIFile, NULL, NULL, &cb)) return false;
  std::string list(cb, '\0');
  if (cb && !PrfQueryProfileData(hINIFile, NULL, NULL, list.data(), &cb)) return false;
  for (size_t at = 0; at < list.size() && list[at];) {
    std::string name(list.c_str() + at);
    if (name != "Tunewell") return false;
    at += name.size() + 1;
  }
  return true;
}

static bool SameText(PCSZ psz1, PCSZ psz2) {
  return (!psz1 || !*psz1) ? (!psz2 || !*psz2) : (psz2 && strcmp(psz1, psz2) == 0);
}

BOOL IsFirstStart(void) {
  if (!hINIFile || PlayersInfo || !OnlyMainApp()) return FALSE;
  GEN_OPTIONS loaded = GenOptions;
  GenOptions = GEN_OPTIONS{};
  SetDefaultOptions();
  GEN_OPTIONS def = GenOptions;
  bool fSame =
      loaded.fNewAction == def.fNewAction && loaded.fAutoPlay == def.fAutoPlay &&
      loaded.fConfirmDel == def.fConfirmDel && loaded.fBMP_BG == def.fBMP_BG &&
      loaded.fMiniView == def.fMiniView && loaded.fMinimized == def.fMinimized &&
      loaded.fScrollingText == def.fScrollingText && loaded.fQueueLooping == def.fQueueLooping &&
      loaded.fAutoClearQue == def.fAutoClearQue && SameText(loaded.pszMixerExe, def.pszMixerExe) &&
      SameText(loaded.pszMixerTask, def.pszMixerTask) &&
      SameText(loaded.pszDefaultPath, def.pszDefaultPath);
  SetOptionString(&GenOptions.pszMixerExe, nullptr);
  SetOptionString(&GenOptions.pszMixerTask, nullptr);
  SetOptionString(&GenOptions.pszDefaultPath, nullptr);
  GenOptions = loaded;
  return fSame;
}

BOOL FirstStart(void) {
  if (!IsFirstStart() || !BindStarterPlayers()) return FALSE;
  SaveINI();
  ULONG cb = 0;
  return PrfQueryProfileSize(hINIFile, "Prog1", "Program", &cb);
}
