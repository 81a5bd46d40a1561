// tunewell-firstrun: writes the starter profile, where Tunewell looks for its
// profile, when that holds nothing the user chose (Tunewell does the same on
// its first start). A profile with settings is never touched.
#include <cstdio>

#include "app/firstrun/starter.h"
#include "platform/pmprf.h"
#include "settings/profile.h"
#include "settings/settings.h"

int main(void) {
  LoadINI(NULLHANDLE);
  int rc = 0;
  if (!hINIFile) {
    fprintf(stderr, "tunewell-firstrun: cannot open the profile Tunewell.INI\n");
    rc = 1;
  } else if (!IsFirstStart()) {
    fprintf(stderr, "tunewell-firstrun: the profile has settings, left as it is\n");
  } else if (!FirstStart()) {
    if (PlayersInfo) {
      fprintf(stderr, "tunewell-firstrun: could not write the profile Tunewell.INI\n");
      rc = 1;
    } else {
      // Nothing to bind: no profile, so that the next start tries again
      // once the players are installed.
      fprintf(stderr, "tunewell-firstrun: no player found, no profile written\n");
    }
  } else {
    for (PROG_DATA* p = PlayersInfo; p; p = p->next)
      printf("%s\\%s plays %s\n", p->pszPath, p->pszPlayer, p->pszExtentions);
  }
  PrfCloseProfile(hINIFile);
  hINIFile = NULLHANDLE;
  FreePlayers();
  SetDefaultOptions();
  return rc;
}
