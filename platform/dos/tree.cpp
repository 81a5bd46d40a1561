// Host names of files and the walk through a directory tree, for the
// program's playlists and dropped folders.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/pmcrt.h"

namespace {

APIRET CopyOut(const std::string& s, PSZ pszBuf, ULONG cbBuf) {
  if (!pszBuf || s.size() >= cbBuf) return ERROR_BUFFER_OVERFLOW;
  memcpy(pszBuf, s.c_str(), s.size() + 1);
  return NO_ERROR;
}

// The host's canonical name of an existing path, or "".
std::string RealPath(const std::string& path) {
  char* psz = realpath(path.c_str(), nullptr);
  if (!psz) return std::string();
  std::string s(psz);
  free(psz);
  return s;
}

bool Within(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

struct Walk {
  std::string root;  // canonical host name of the tree's top
  PFNTWORDER pfnOrder;
  PFNTWFILE pfnFile;
  PVOID pv;
  std::set<std::pair<dev_t, ino_t>> seen;  // directories visited
  bool fStopped = false;

  struct Entry {
    std::string name;
    bool fDir;
    dev_t dev;  // of a directory: its identity, to visit it once
    ino_t ino;
  };

  // A directory not visited before: true, and it counts as visited now.
  bool FirstVisit(dev_t dev, ino_t ino) { return seen.emplace(dev, ino).second; }

  // What the entry name of dir is for the walk: a file, a directory, or
  // nothing (hidden, special, a link out of the tree, a name drive form
  // cannot hold).
  bool Classify(int dfd, const std::string& dir, const char* name, unsigned char type, Entry* e) {
    if (name[0] == '.' || !tw::dos::HasDriveForm(name)) return false;
    struct stat st;
    if (type == DT_UNKNOWN) {
      if (fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
      type = S_ISREG(st.st_mode)   ? DT_REG
             : S_ISDIR(st.st_mode) ? DT_DIR
             : S_ISLNK(st.st_mode) ? DT_LNK
                                   : DT_UNKNOWN;
    }
    e->name = name;
    switch (type) {
      case DT_REG: e->fDir = false; return true;
      case DT_DIR:
        if (fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        e->fDir = true;
        e->dev = st.st_dev;
        e->ino = st.st_ino;
        return true;
      case DT_LNK: {
        // Followed only while it stays inside the tree.
        std::string target = RealPath(dir + "/" + name);
        if (target.empty() || !Within(target, root) || stat(target.c_str(), &st) != 0) return false;
        if (S_ISREG(st.st_mode)) {
          e->fDir = false;
          return true;
        }
        e->fDir = true;
        e->dev = st.st_dev;
        e->ino = st.st_ino;
        return S_ISDIR(st.st_mode);
      }
      default: return false;
    }
  }

  void Directory(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<Entry> entries;
    while (dirent* de = readdir(d)) {
      Entry e{};
      if (Classify(dirfd(d), dir, de->d_name, de->d_type, &e)) entries.push_back(std::move(e));
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
      return pfnOrder(a.name.c_str(), b.name.c_str()) < 0;
    });
    for (const Entry& e : entries) {
      if (fStopped) return;
      std::string path = dir == "/" ? "/" + e.name : dir + "/" + e.name;
      if (path.size() >= PATH_MAX) continue;
      // A directory reached twice (through a link) is visited where it comes
      // first in the order.
      if (e.fDir) {
        if (FirstVisit(e.dev, e.ino)) Directory(path);
      } else if (!pfnFile(tw::dos::HostToDrive(path).c_str(), pv)) {
        fStopped = true;
      }
    }
  }
};

}  // namespace

BOOL twisdir(PCSZ pszPath) {
  std::string host;
  struct stat st;
  return pszPath && tw::dos::DriveToHost(pszPath, &host) == NO_ERROR &&
         stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

APIRET twhostname(PCSZ pszPath, PSZ pszHost, ULONG cbHost) {
  if (!pszPath) return ERROR_INVALID_PARAMETER;
  std::string host;
  if (APIRET rc = tw::dos::DriveToHost(pszPath, &host)) return rc;
  return CopyOut(host, pszHost, cbHost);
}

APIRET twdrivename(PCSZ pszHost, PCSZ pszBaseDir, PSZ pszPath, ULONG cbPath) {
  if (!pszHost || !*pszHost) return ERROR_INVALID_PARAMETER;
  if (!tw::dos::HasDriveForm(pszHost)) return ERROR_INVALID_NAME;
  std::string host = pszHost;
  if (host[0] != '/' && pszBaseDir) {
    std::string base;
    if (APIRET rc = tw::dos::DriveToHost(pszBaseDir, &base)) return rc;
    host = base + "/" + host;
  }
  std::string drive = tw::dos::HostToDrive(host);
  if (drive.empty()) return ERROR_PATH_NOT_FOUND;
  return CopyOut(drive, pszPath, cbPath);
}

APIRET twwalktree(PCSZ pszDir, PFNTWORDER pfnOrder, PFNTWFILE pfnFile, PVOID pv) {
  if (!pszDir || !pfnOrder || !pfnFile) return ERROR_INVALID_PARAMETER;
  std::string host;
  if (APIRET rc = tw::dos::DriveToHost(pszDir, &host)) return rc;
  Walk w{RealPath(host), pfnOrder, pfnFile, pv, {}, false};
  struct stat st;
  if (w.root.empty() || stat(w.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return ERROR_PATH_NOT_FOUND;
  w.FirstVisit(st.st_dev, st.st_ino);
  w.Directory(w.root);
  return NO_ERROR;
}
