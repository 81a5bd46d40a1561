// One profile per user: a profile named by a bare file name is the user's
// profile of this program, kept in the configuration directory, unless a
// file of that name in the current directory asks for portable use.
#include "platform/prf/place.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tw::prf {
namespace {

// The user's home directory: $HOME, or the password database's entry.
std::string HomeDir() {
  const char* home = getenv("HOME");
  if (home && home[0] == '/') return home;
  std::vector<char> buf(16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && pw.pw_dir &&
      pw.pw_dir[0] == '/')
    return pw.pw_dir;
  return "";
}

// $XDG_CONFIG_HOME when it is an absolute path (a relative one is ignored,
// as the base directory rules ask), else ~/.config; "" without a home.
std::string ConfigHome() {
  const char* xdg = getenv("XDG_CONFIG_HOME");
  std::string dir = xdg && xdg[0] == '/' ? std::string(xdg) : std::string();
  if (dir.empty()) {
    std::string home = HomeDir();
    if (home.empty()) return "";
    dir = home + "/.config";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// mkdir -p with mode 0700 for every directory it makes; directories that
// exist keep their mode.
void MakeDirs(const std::string& dir) {
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    std::string part = dir.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (slash == std::string::npos) return;
  }
}

}  // namespace

std::string PlaceProfile(const std::string& name) {
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) return name;
  std::string config = ConfigHome();
  if (config.empty()) return name;
  std::string dir = config + "/tunewell";
  MakeDirs(dir);
  return dir + "/" + name;
}

}  // namespace tw::prf
