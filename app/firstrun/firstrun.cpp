// tw-firstrun: gives a directory without a profile a starter "Tunewell.INI"
// that binds the command-line players the deps script installs to their
// extensions, so that the first `make run` plays something. A profile that
// exists is never touched.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

// A tool that meets the host (PATH, HOME), so it takes the layer's path
// conversion directly.
#include "platform/dos/paths.h"
#include "platform/os2.h"
#include "platform/pmprf.h"
#include "settings/profile.h"
#include "settings/settings.h"

namespace fs = std::filesystem;

namespace {

const char szProfile[] = "Tunewell.INI";

struct STARTER {
  const char* pszPlayer;
  const char* pszParams;
  const char* pszExtentions;
};

// In the order of the player list: the first player claiming an extension
// plays it.
const STARTER aStarters[] = {
    {"mpg123", "-q %f", "*.MP3;*.MP2;"},
    {"play", "-q %f", "*.WAV;*.OGG;*.FLAC;"},
};

// A host directory in the layer's drive form ("/usr/bin" is "C:\usr\bin"),
// by the layer's own conversion, so that the program later finds the same
// directory; a root is "D:" alone, as the player list keeps it. False for
// what drive form cannot name (a relative path, a backslash in a name).
bool DriveForm(const std::string& host, std::string* drive) {
  if (host.empty() || host[0] != '/' || !tw::dos::HasDriveForm(host)) return false;
  *drive = tw::dos::HostToDrive(host);
  if (drive->size() == 3) drive->resize(2);
  return true;
}

bool IsExecutable(const fs::path& p) {
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  if (ec || !fs::is_regular_file(st)) return false;
  fs::perms x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (st.permissions() & x) != fs::perms::none;
}

// The directory, in drive form, of the first executable pszName on the
// search path; only absolute directories count, so the result does not
// depend on where the profile is written.
bool FindOnPath(const char* pszName, std::string* pszDir) {
  const char* path = getenv("PATH");
  std::string_view rest = path ? path : "";
  while (true) {
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (!dir.empty() && dir[0] == '/' && IsExecutable(fs::path(dir) / pszName) &&
        DriveForm(fs::path(dir).lexically_normal().string(), pszDir))
      return true;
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
  if (!fs::is_directory(dir, ec) || !DriveForm(dir.lexically_normal().string(), &drive)) return;
  if (drive.back() != '\\') drive += '\\';
  SetOptionString(&GenOptions.pszDefaultPath, drive.c_str());
}

}  // namespace

int main(void) {
  std::error_code ec;
  if (fs::exists(szProfile, ec) || ec) {
    fprintf(stderr, "tw-firstrun: %s exists, left as it is\n", szProfile);
    return 0;
  }

  SetDefaultOptions();
  PROG_DATA** ppLast = &PlayersInfo;
  for (const STARTER& s : aStarters) {
    std::string dir;
    if (!FindOnPath(s.pszPlayer, &dir)) {
      fprintf(stderr, "tw-firstrun: %s not found on the search path\n", s.pszPlayer);
      continue;
    }
    PROG_DATA* pProg = static_cast<PROG_DATA*>(calloc(1, sizeof(PROG_DATA)));
    if (!pProg) break;
    SetOptionString(&pProg->pszPlayer, s.pszPlayer);
    SetOptionString(&pProg->pszPath, dir.c_str());
    snprintf(pProg->szParams, sizeof pProg->szParams, "%s", s.pszParams);
    pProg->fStrMin = 1;
    SetOptionString(&pProg->pszExtentions, s.pszExtentions);
    *ppLast = pProg;
    ppLast = &pProg->next;
  }
  if (!PlayersInfo) {
    // Nothing to bind: no profile, so that the next run tries again once the
    // players are installed (scripts/deps.sh).
    fprintf(stderr, "tw-firstrun: no player found, no profile written\n");
    return 0;
  }
  SetStartPath();

  hINIFile = PrfOpenProfile(NULLHANDLE, szProfile);
  if (hINIFile == NULLHANDLE) {
    fprintf(stderr, "tw-firstrun: cannot open %s\n", szProfile);
    FreePlayers();
    SetDefaultOptions();
    return 1;
  }
  SaveINI();
  PrfCloseProfile(hINIFile);
  hINIFile = NULLHANDLE;

  bool fWritten = fs::exists(szProfile, ec);
  for (PROG_DATA* p = PlayersInfo; p; p = p->next)
    printf("%s: %s\\%s plays %s\n", szProfile, p->pszPath, p->pszPlayer, p->pszExtentions);
  FreePlayers();
  SetDefaultOptions();
  if (!fWritten) {
    fprintf(stderr, "tw-firstrun: could not write %s\n", szProfile);
    return 1;
  }
  return 0;
}
