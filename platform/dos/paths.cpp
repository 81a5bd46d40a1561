// Drive namespace, current drive and directory, file search and deletion.
#include "platform/dos/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace tw::dos {
namespace {

using Components = std::vector<std::string>;

// The fields are read and changed with m held. For the current drive the host's working directory
// counts and dir[cur] is a fallback; for other drives dir holds the directory to return to.
struct DriveState {
  std::mutex m;
  std::string root[26];  // host directory of each drive; "" = no mapping
  Components dir[26];    // remembered current directory of each drive
  int cur = 2;           // the current drive, 0 = A:
  // SetDriveRoot refuses C:, so this mapping stays for the life of the process and HostToDrive can
  // fall back on it for an absolute path under no other root.
  DriveState() { root[2] = "/"; }
};

DriveState& State() {
  // Built on first use, so it also works for calls made before main, as DriveFormArguments in
  // cmdline.cpp makes them.
  static DriveState s;
  return s;
}

// Appends the parts of path (separated by '\' or '/') to comps, folding "."
// and "..".
void AddComponents(std::string_view path, Components* comps) {
  size_t i = 0;
  // The bound includes path.size(), so the last part is handled too; i then becomes size + 1 and
  // ends the loop. With comps {x}, "a\b\..\c" gives {x, a, c}.
  while (i <= path.size()) {
    size_t j = path.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      // At the top ".." is dropped, so "\..\x" names x in the drive's root and the text of a path
      // cannot climb above it.
      if (!comps->empty()) comps->pop_back();
    } else if (!part.empty() && part != ".") {
      comps->emplace_back(part);
    }
    i = j + 1;
  }
}

Components HostComponents(std::string_view host) {
  Components c;
  AddComponents(host, &c);
  return c;
}

// The parts of the host directory root, or nullopt-like false when `full`
// does not lie under it.
bool StripRoot(const Components& root, const Components& full, Components* rest) {
  if (full.size() < root.size()) return false;
  // Comparing whole parts keeps "/srv/ab" from counting as lying under "/srv/a". Equal lists match
  // and leave rest empty.
  for (size_t i = 0; i < root.size(); ++i)
    if (root[i] != full[i]) return false;
  rest->assign(full.begin() + static_cast<std::ptrdiff_t>(root.size()), full.end());
  return true;
}

// The host's working directory; an error when it cannot be had (longer
// than the host's path limit, or removed), never a stand-in.
APIRET WorkingDir(std::string* out) {
  char buf[PATH_MAX];
  // ERANGE means the path does not fit the buffer, hence the error for an overlong name.
  if (!getcwd(buf, sizeof buf))
    return errno == ERANGE ? ERROR_FILENAME_EXCED_RANGE : ErrnoToApiret(errno);
  *out = buf;
  return NO_ERROR;
}

// Current directory of drive d (lock held). The current drive follows the
// host's working directory, so a chdir elsewhere in the process is seen.
APIRET CurrentComponents(DriveState& s, int d, Components* out) {
  // Callers check first that the drive has a root: an empty one has no parts and would match any
  // working directory.
  if (d == s.cur) {
    std::string cwd;
    if (APIRET rc = WorkingDir(&cwd)) return rc;
    Components rest;
    // With root "/srv/d" and working directory "/srv/d/x/y" the result is {x, y}. When the process
    // has moved outside the root, the remembered directory is used instead.
    if (StripRoot(HostComponents(s.root[d]), HostComponents(cwd), &rest)) {
      *out = std::move(rest);
      return NO_ERROR;
    }
  }
  *out = s.dir[d];
  return NO_ERROR;
}

std::string HostOf(const std::string& root, const Components& comps) {
  std::string out = root;
  // A root of "/" keeps its slash, and the loop adds one only where it is lacking: "/" with {a}
  // gives "/a", "/srv/d/" with {a} gives "/srv/d/a".
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  for (const auto& c : comps) {
    if (out.empty() || out.back() != '/') out += '/';
    out += c;
  }
  return out.empty() ? "/" : out;
}

// Parses a drive-form path (lock held): its drive index and components.
APIRET Resolve(DriveState& s, std::string_view path, int* drive, Components* comps) {
  int d = s.cur;
  if (path.size() >= 2 && path[1] == ':') {
    char c = path[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return ERROR_INVALID_DRIVE;
    d = c - 'A';
    path.remove_prefix(2);
  }
  // Must come before CurrentComponents, which relies on a mapped drive.
  if (s.root[d].empty()) return ERROR_NOT_READY;
  comps->clear();
  // "D:a" starts from the current directory of D:, while "D:\a" starts from its root. A path
  // without a letter uses the current drive in the same way.
  if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
    if (APIRET rc = CurrentComponents(s, d, comps)) return rc;
  }
  AddComponents(path, comps);
  *drive = d;
  return NO_ERROR;
}

}  // namespace

APIRET ErrnoToApiret(int err) {
  switch (err) {
    case 0: return NO_ERROR;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
    case E2BIG: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
  }
}

// Takes the lock itself, so it must not be called with it held. On failure *host is left alone.
APIRET DriveToHost(std::string_view path, std::string* host) {
  DriveState& s = State();
  std::lock_guard lock(s.m);
  int d;
  Components comps;
  APIRET rc = Resolve(s, path, &d, &comps);
  if (rc == NO_ERROR) *host = HostOf(s.root[d], comps);
  return rc;
}

// The mapped drive with the deepest root containing the path wins. With D: on "/srv" and E: on
// "/srv/music", "/srv/music/a.mp3" becomes "E:\a.mp3".
std::string HostToDrive(std::string_view host) {
  std::string abs(host);
  if (abs.empty() || abs[0] != '/') {
    std::string cwd;
    if (WorkingDir(&cwd) != NO_ERROR) return std::string();  // names no file
    abs = cwd + "/" + abs;
  }
  Components full = HostComponents(abs);
  DriveState& s = State();
  std::lock_guard lock(s.m);
  int best = 2;
  size_t bestLen = 0;
  Components rest = full;
  for (int d = 0; d < 26; ++d) {
    // C: needs no try, since best and rest start out as its answer, the whole path.
    if (d == 2 || s.root[d].empty()) continue;
    Components root = HostComponents(s.root[d]), r;
    // The >= lets a drive mapped to "/" win over C:, and of two drives with the same root the
    // later letter wins.
    if (root.size() >= bestLen && StripRoot(root, full, &r)) {
      best = d;
      bestLen = root.size();
      rest = std::move(r);
    }
  }
  std::string out = {static_cast<char>('A' + best), ':', '\\'};
  for (size_t i = 0; i < rest.size(); ++i) {
    if (i) out += '\\';
    out += rest[i];
  }
  return out;
}

bool SetDriveRoot(char letter, const std::string& hostRoot) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z' || letter == 'C') return false;
  DriveState& s = State();
  std::lock_guard lock(s.m);
  int d = letter - 'A';
  // An empty root removes the mapping. HostOf without parts only drops a trailing slash.
  s.root[d] = hostRoot.empty() ? std::string() : HostOf(hostRoot, {});
  // The remembered parts counted from the old root and would name another directory under the new
  // one.
  s.dir[d].clear();
  // The current drive goes back to C:, whose directory is then read from the host's unchanged
  // working directory.
  if (hostRoot.empty() && s.cur == d) s.cur = 2;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {

// Only s is folded to lower case, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); i++) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string HostToFileUri(std::string_view host) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // The unsigned type keeps c >> 4 within 0 to 15 for bytes from 0x80 up, as hex needs.
  for (unsigned char c : host) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 0xF];
    }
  }
  return uri;
}

// notFile, which may be null, tells a string that is no file URI at all from a file URI that is
// malformed or names another machine. *host is written only on success.
bool FileUriToHost(std::string_view uri, std::string* host, bool* notFile) {
  if (notFile) *notFile = false;
  if (!StartsWithNoCase(uri, "file:")) {
    if (notFile) *notFile = true;
    return false;
  }
  std::string_view rest = uri.substr(5);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    std::string_view authority = rest.substr(0, slash);
    // Files of this machine only.
    if (!authority.empty() && !(authority.size() == 9 && StartsWithNoCase(authority, "localhost")))
      return false;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest[0] != '/') return false;
  std::string path;
  for (size_t i = 0; i < rest.size(); i++) {
    char c = rest[i];
    // A query or fragment has no meaning for a file; a real '#' or '?' in a
    // name comes escaped.
    if (c == '?' || c == '#') return false;
    if (c == '%') {
      // Both digits must be there, so a trailing "%4" is refused. "%20" gives 2 * 16 + 0 = 32, a
      // space.
      if (i + 2 >= rest.size()) return false;
      int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Tested after decoding, so "%00" is refused as well; it would cut the name short in host
    // calls that take C strings.
    if (c == '\0') return false;
    path += c;
  }
  *host = std::move(path);
  return true;
}

}  // namespace tw::dos

using namespace tw::dos;

APIRET DosSetDefaultDisk(ULONG disknum) {
  if (disknum < 1 || disknum > 26) return ERROR_INVALID_DRIVE;
  DriveState& s = State();
  std::lock_guard lock(s.m);
  int d = static_cast<int>(disknum) - 1;
  if (d == s.cur) return NO_ERROR;
  // The directory of the drive being left must be saved before chdir, as the host keeps only one.
  // An unmapped drive has none to save.
  if (!s.root[s.cur].empty()) {
    if (APIRET rc = CurrentComponents(s, s.cur, &s.dir[s.cur])) return rc;
  }
  // Like a drive that is not ready: it can be chosen, but every path on it
  // fails; the host's working directory stays where it was.
  if (s.root[d].empty()) {
    s.cur = d;
    return NO_ERROR;
  }
  std::string host = HostOf(s.root[d], s.dir[d]);
  // If the remembered directory can no longer be entered, the drive's root is tried. If that fails
  // too, the current drive stays as it was.
  if (chdir(host.c_str()) != 0) {
    s.dir[d].clear();
    if (chdir(s.root[d].c_str()) != 0) return ErrnoToApiret(errno);
  }
  // Set only after a successful chdir, so that the current drive and the host's working directory
  // agree.
  s.cur = d;
  return NO_ERROR;
}

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
  if (!pdisknum) return ERROR_INVALID_PARAMETER;
  DriveState& s = State();
  std::lock_guard lock(s.m);
  *pdisknum = static_cast<ULONG>(s.cur + 1);
  if (plogical) {
    // Bit 0 stands for A:, so with C: alone mapped the mask is 4.
    ULONG mask = 0;
    for (int d = 0; d < 26; ++d)
      if (!s.root[d].empty()) mask |= 1u << d;
    *plogical = mask;
  }
  return NO_ERROR;
}

APIRET DosSetCurrentDir(PCSZ pszDir) {
  if (!pszDir) return ERROR_INVALID_PARAMETER;
  if (!*pszDir) return ERROR_PATH_NOT_FOUND;  // an empty name names no directory
  DriveState& s = State();
  std::lock_guard lock(s.m);
  int d;
  Components comps;
  APIRET rc = Resolve(s, pszDir, &d, &comps);
  if (rc != NO_ERROR) return rc;
  std::string host = HostOf(s.root[d], comps);
  struct stat st;
  if (stat(host.c_str(), &st) != 0)
    return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
  if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  // For another drive the directory is only remembered, and DosSetDefaultDisk enters it later.
  // "D:\music" given while C: is current leaves the host's working directory alone.
  if (d == s.cur) {
    if (chdir(host.c_str()) != 0)
      return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
  }
  s.dir[d] = std::move(comps);
  return NO_ERROR;
}

APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
  if (!pcbBuf || disknum > 26) return disknum > 26 ? ERROR_INVALID_DRIVE : ERROR_INVALID_PARAMETER;
  DriveState& s = State();
  std::lock_guard lock(s.m);
  // Here 0 means the current drive and 1 means A:, whereas the internal index starts at 0 for A:.
  int d = disknum == 0 ? s.cur : static_cast<int>(disknum) - 1;
  if (s.root[d].empty()) return ERROR_NOT_READY;
  Components comps;
  if (APIRET rc = CurrentComponents(s, d, &comps)) return rc;
  std::string out;
  for (const auto& c : comps) {
    if (!out.empty()) out += '\\';
    out += c;
  }
  // The size includes the ending zero: "music\new" needs 10 bytes. A null pBuf thus serves to ask
  // for the size. The text has no drive or leading '\', so a root gives an empty string.
  if (!pBuf || *pcbBuf < out.size() + 1) {
    *pcbBuf = static_cast<ULONG>(out.size() + 1);
    return ERROR_BUFFER_OVERFLOW;
  }
  memcpy(pBuf, out.c_str(), out.size() + 1);
  return NO_ERROR;
}

namespace {

// True when a file (not a directory) is at drive-form path p; *found gets
// the full drive form.
bool FileAt(const std::string& p, std::string* found) {
  std::string host;
  // DriveToHost and HostToDrive each lock the state, and the mutex is not recursive, so searching
  // runs without the lock.
  if (DriveToHost(p, &host) != NO_ERROR) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  *found = HostToDrive(host);
  return true;
}

std::string Join(std::string_view dir, std::string_view name) {
  std::string p(dir);
  // Nothing is added after ':', so a list entry "D:" means the current directory of D:, not its
  // root.
  if (!p.empty() && p.back() != '\\' && p.back() != '/' && p.back() != ':') p += '\\';
  return p + std::string(name);
}

}  // namespace

APIRET DosSearchPath(ULONG flag, PCSZ pszPathOrName, PCSZ pszFilename, PBYTE pBuf, ULONG cbBuf) {
  if (!pszFilename || !*pszFilename || !pBuf) return ERROR_INVALID_PARAMETER;
  std::string found;
  bool ok = false;
  std::string_view name(pszFilename);
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    ok = FileAt(std::string(name), &found);  // a path is looked at as it stands
  } else {
    if (flag & SEARCH_CUR_DIRECTORY) ok = FileAt(std::string(name), &found);
    std::string list;
    if (flag & SEARCH_ENVIRONMENT) {
      const char* v = pszPathOrName ? getenv(pszPathOrName) : nullptr;
      if (!v) return ERROR_ENVVAR_NOT_FOUND;
      list = v;
    } else if (pszPathOrName) {
      list = pszPathOrName;
    }
    size_t i = 0;
    while (!ok && i <= list.size()) {
      size_t j = list.find(';', i);
      if (j == std::string::npos) j = list.size();
      // Empty entries are skipped: "a;;b" tries only a and b, and the first hit ends the search.
      if (j > i) ok = FileAt(Join(std::string_view(list).substr(i, j - i), name), &found);
      i = j + 1;
    }
  }
  if (!ok) return ERROR_FILE_NOT_FOUND;
  // The result must fit with its ending zero; otherwise pBuf is left untouched.
  if (found.size() + 1 > cbBuf) return ERROR_BUFFER_OVERFLOW;
  memcpy(pBuf, found.c_str(), found.size() + 1);
  return NO_ERROR;
}

APIRET DosDelete(PCSZ pszFile) {
  if (!pszFile || !*pszFile) return ERROR_INVALID_PARAMETER;
  std::string host;
  APIRET rc = DriveToHost(pszFile, &host);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  // lstat does not follow a link, so a link is itself deleted, even one that dangles or leads to a
  // directory.
  if (lstat(host.c_str(), &st) != 0)
    return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrnoToApiret(errno);
  if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  // The host does not lock open files, so ERROR_SHARING_VIOLATION comes only
  // where unlink itself says the file is busy.
  if (unlink(host.c_str()) != 0) return ErrnoToApiret(errno);
  return NO_ERROR;
}
