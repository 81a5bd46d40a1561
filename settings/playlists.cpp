// M3U, M3U8 and PLS playlists and folders of songs.
#include "settings/playlists.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pmcrt.h"
#include "queue/handlecmd.h"
#include "settings/settings.h"

#define CB_MAXPLAYLIST (64u << 20)  // more is no playlist; the rest is not read

// The command every entry of a list is queued with, as for song lists.
static ULONG EntryCommand(void) {
  return GenOptions.fNewAction == 2 ? CMD_INSERT : CMD_APPEND;
}

static bool EqualNoCase(std::string_view s, std::string_view t) {
  if (s.size() != t.size()) return false;
  for (size_t i = 0; i < s.size(); i++)
    if (AsciiUpper(s[i]) != AsciiUpper(t[i])) return false;
  return true;
}

static BOOL EndsWith(PCSZ pszName, PCSZ pszExt) {
  size_t cb = strlen(pszName), cbExt = strlen(pszExt);
  if (cb < cbExt) return FALSE;
  for (size_t i = 0; i < cbExt; i++)
    if (AsciiUpper(pszName[cb - cbExt + i]) != AsciiUpper(pszExt[i])) return FALSE;
  return TRUE;
}

ULONG ListKindOf(PCSZ pszFile) {
  if (!pszFile || !pszFile[0]) return LK_SONG;
  if (twisdir(pszFile + 1)) return LK_FOLDER;
  if (isSongList(pszFile)) return LK_TWL;
  if (EndsWith(pszFile, ".m3u8")) return LK_M3U8;
  if (EndsWith(pszFile, ".m3u")) return LK_M3U;
  if (EndsWith(pszFile, ".pls")) return LK_PLS;
  return LK_SONG;
}

LONG NaturalCompare(PCSZ psz1, PCSZ psz2) {
  const UCHAR* a = reinterpret_cast<const UCHAR*>(psz1);
  const UCHAR* b = reinterpret_cast<const UCHAR*>(psz2);
  auto isDigit = [](UCHAR c) { return c >= '0' && c <= '9'; };
  while (*a && *b) {
    if (isDigit(*a) && isDigit(*b)) {
      // Two numbers: the one with more digits after its leading zeros is
      // larger; of equal length, the first differing digit decides.
      while (*a == '0' && isDigit(a[1])) a++;
      while (*b == '0' && isDigit(b[1])) b++;
      const UCHAR *ea = a, *eb = b;
      while (isDigit(*ea)) ea++;
      while (isDigit(*eb)) eb++;
      if (ea - a != eb - b) return ea - a < eb - b ? -1 : 1;
      for (; a < ea; a++, b++)
        if (*a != *b) return *a < *b ? -1 : 1;
      continue;
    }
    UCHAR ca = static_cast<UCHAR>(AsciiUpper(static_cast<CHAR>(*a)));
    UCHAR cb = static_cast<UCHAR>(AsciiUpper(static_cast<CHAR>(*b)));
    if (ca != cb) return ca < cb ? -1 : 1;
    a++, b++;
  }
  if (*a || *b) return *a ? 1 : -1;
  // Equal in that order ("a01" and "a1", "A" and "a"): the bytes decide, so
  // that the order is total.
  int c = strcmp(psz1, psz2);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- Reading playlists ----

static bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    UCHAR c = static_cast<UCHAR>(s[i]);
    size_t n;  // continuation bytes
    if (c < 0x80)
      n = 0;
    else if (c >= 0xC2 && c <= 0xDF)
      n = 1;
    else if ((c & 0xF0) == 0xE0)
      n = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      n = 3;
    else
      return false;
    if (n > s.size() - i - 1) return false;
    for (size_t k = 1; k <= n; k++)
      if ((static_cast<UCHAR>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

static std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char ch : s) {
    UCHAR c = static_cast<UCHAR>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The whole file, or false when it cannot be read (regular files only).
static bool ReadWhole(PCSZ pszPath, std::string* pstr) {
  FILE* hFile = twfopen(pszPath, "rb");
  if (!hFile) return false;
  pstr->clear();
  char ach[65536];
  size_t cb;
  while (pstr->size() < CB_MAXPLAYLIST && (cb = fread(ach, 1, sizeof ach, hFile)) > 0)
    pstr->append(ach, std::min(cb, CB_MAXPLAYLIST - pstr->size()));
  fclose(hFile);
  return true;
}

static std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiUpper(c);
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The scheme of a URI ("http", "file"), or empty: at least two characters,
// so that a drive ("C:") is none, and followed by "//" unless it is "file",
// so that a name like "Live:1999.mp3" stays a name.
static std::string_view Scheme(std::string_view s) {
  size_t i = 0;
  while (i < s.size() &&
         ((AsciiUpper(s[i]) >= 'A' && AsciiUpper(s[i]) <= 'Z') ||
          (i > 0 && ((s[i] >= '0' && s[i] <= '9') || s[i] == '+' || s[i] == '-' || s[i] == '.'))))
    i++;
  if (i < 2 || i >= s.size() || s[i] != ':') return {};
  std::string_view scheme = s.substr(0, i);
  if (s.substr(i + 1, 2) != "//" && !EqualNoCase(scheme, "file")) return {};
  return scheme;
}

// The host path of a file URI; false when it names no local file (another
// host, a zero byte, a broken escape).
static bool FileUriPath(std::string_view uri, std::string* pstrPath) {
  uri.remove_prefix(5);  // "file:"
  if (uri.substr(0, 2) == "//") {
    uri.remove_prefix(2);
    size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return false;
    std::string_view host = uri.substr(0, slash);
    if (!host.empty() && host != "localhost") return false;
    uri.remove_prefix(slash);
  }
  if (uri.empty() || uri[0] != '/') return false;
  pstrPath->clear();
  for (size_t i = 0; i < uri.size(); i++) {
    if (uri[i] == '?' || uri[i] == '#') break;
    if (uri[i] != '%') {
      *pstrPath += uri[i];
      continue;
    }
    if (i + 2 >= uri.size()) return false;
    int hi = HexValue(uri[i + 1]), lo = HexValue(uri[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    *pstrPath += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// One entry's file string. 1: queue it; 0: nothing there (a blank line);
// -1: it names no local file the program can reach, and counts as skipped.
static int EntryFile(std::string_view entry, PCSZ pszListDir, std::string* pstrFile) {
  entry = Trim(entry);
  if (entry.empty()) return 0;
  std::string_view scheme = Scheme(entry);
  // A file URI may write every byte of the longest path as an escape.
  size_t cchMax = scheme.empty() ? CCHMAXDRIVEPATH : 3 * CCHMAXDRIVEPATH + 16;
  if (entry.find('\0') != std::string_view::npos || entry.size() > cchMax) return -1;
  std::string strHost;
  if (!scheme.empty()) {
    if (!EqualNoCase(scheme, "file")) return -1;
    if (!FileUriPath(entry, &strHost)) return -1;
  } else if (HasDrive(std::string(entry).c_str())) {
    *pstrFile = "\"" + std::string(entry);  // drive form already
    return 1;
  } else {
    strHost.assign(entry);
    // A relative entry made on a system that separates with backslashes.
    if (strHost[0] != '/') std::replace(strHost.begin(), strHost.end(), '\\', '/');
  }
  std::string strDrive(CCHMAXDRIVEPATH + 1, '\0');
  if (twdrivename(strHost.c_str(), pszListDir, strDrive.data(),
                  static_cast<ULONG>(strDrive.size())) != NO_ERROR)
    return -1;
  *pstrFile = "\"";
  *pstrFile += strDrive.c_str();
  return 1;
}

static std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// The entries of an M3U: every line that is not blank and not a comment
// (#EXTM3U, #EXTINF and the rest start with "#").
static std::vector<std::string_view> M3UEntries(std::string_view text) {
  std::vector<std::string_view> entries;
  for (std::string_view line : Lines(text)) {
    std::string_view t = Trim(line);
    if (!t.empty() && t[0] != '#') entries.push_back(t);
  }
  return entries;
}

// The FileN= entries of the [playlist] section in N order; of a number
// given twice the first counts.
static std::vector<std::string_view> PLSEntries(std::string_view text) {
  std::vector<std::pair<unsigned long, std::string_view>> numbered;
  bool fInList = false;
  for (std::string_view line : Lines(text)) {
    std::string_view t = Trim(line);
    if (!t.empty() && t[0] == '[') {
      fInList = EqualNoCase(t, "[playlist]");
      continue;
    }
    size_t eq = t.find('=');
    if (!fInList || eq == std::string_view::npos) continue;
    std::string_view key = Trim(t.substr(0, eq));
    if (key.size() < 5 || !EqualNoCase(key.substr(0, 4), "file")) continue;
    unsigned long n = 0;
    bool fNumber = true;
    for (char c : key.substr(4)) {
      if (c < '0' || c > '9' || n > 100000000) fNumber = false;
      n = n * 10 + static_cast<unsigned long>(c - '0');
    }
    if (fNumber) numbered.emplace_back(n, Trim(t.substr(eq + 1)));
  }
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::string_view> entries;
  for (size_t i = 0; i < numbered.size(); i++)
    if (i == 0 || numbered[i].first != numbered[i - 1].first) entries.push_back(numbered[i].second);
  return entries;
}

static void TellSkipped(HWND hwnd, PCSZ pszFile, ULONG cSkipped) {
  std::string strText = std::to_string(cSkipped);
  strText += cSkipped == 1 ? " entry of the playlist\n" : " entries of the playlist\n";
  strText += pszFile + 1;
  strText += cSkipped == 1 ? "\nnames no local file and was left out."
                           : "\nname no local file and were left out.";
  WinMessageBox(HWND_DESKTOP, hwnd, strText.c_str(), "Tunewell: Warning!", 0, MB_OK | MB_MOVEABLE);
}

ULONG LoadPlaylist(HWND hwnd, PCSZ pszFile, ULONG ulKind) {
  std::string strText;
  if (!ReadWhole(pszFile + 1, &strText)) return 0;
  if (ulKind != LK_M3U8 && !IsUtf8(strText)) strText = Latin1ToUtf8(strText);
  std::string_view text = strText;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  // Relative entries count from the list's own directory.
  std::string strDir(pszFile + 1);
  strDir.erase(strDir.size() - strlen(FNOnly(pszFile)));

  ULONG ulCmd = EntryCommand();
  ULONG cSkipped = 0;
  std::string strSong;
  for (std::string_view entry : ulKind == LK_PLS ? PLSEntries(text) : M3UEntries(text)) {
    int r = EntryFile(entry, strDir.c_str(), &strSong);
    if (r > 0)
      HandleCmd(hwnd, MPFROMP(strSong.c_str()), ulCmd);
    else if (r < 0)
      cSkipped++;
  }
  if (cSkipped) TellSkipped(hwnd, pszFile, cSkipped);
  return 0;
}

// ---- Folders ----

struct FOLDER_WALK {
  HWND hwnd;
  ULONG ulCmd;
  std::string strSong;
};

static LONG NameOrder(PCSZ psz1, PCSZ psz2) {
  return NaturalCompare(psz1, psz2);
}

static BOOL QueueFolderSong(PCSZ pszFile, PVOID pv) {
  FOLDER_WALK* pWalk = static_cast<FOLDER_WALK*>(pv);
  if (!FindPlayer(pszFile)) return TRUE;  // no player takes it
  pWalk->strSong = "\"";
  pWalk->strSong += pszFile;
  HandleCmd(pWalk->hwnd, MPFROMP(pWalk->strSong.c_str()), pWalk->ulCmd);
  return TRUE;
}

ULONG LoadFolder(HWND hwnd, PCSZ pszFile) {
  FOLDER_WALK walk{hwnd, EntryCommand(), std::string()};
  twwalktree(pszFile + 1, NameOrder, QueueFolderSong, &walk);
  return 0;
}

// ---- Writing M3U8 ----

// Whether an entry line gives back the path as it stands: a line break
// would split it, and blanks at its end are dropped on reading.
static bool PlainLineHolds(std::string_view path) {
  return path.find_first_of("\r\n") == std::string_view::npos && Trim(path).size() == path.size();
}

// The path as a file URI, every byte but letters, digits, "-._~/" escaped.
static std::string FileUri(std::string_view path) {
  static const char szHex[] = "0123456789ABCDEF";
  std::string strUri = "file://";
  for (char ch : path) {
    UCHAR c = static_cast<UCHAR>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        strchr("-._~/", c)) {
      strUri += ch;
    } else {
      strUri += '%';
      strUri += szHex[c >> 4];
      strUri += szHex[c & 15];
    }
  }
  return strUri;
}

BOOL WriteM3U8(PCSZ pszName, LIST_DATA* stList, int* perr) {
  FILE* hFile = twfopen(pszName, "wb");
  if (!hFile) {
    *perr = errno;
    return FALSE;
  }
  bool fOk = fputs("#EXTM3U\n", hFile) >= 0;
  std::string strHost(CCHMAXDRIVEPATH + 1, '\0');
  for (LIST_DATA* pSong = stList; pSong && fOk; pSong = pSong->Next) {
    // A song on a drive without a host mapping cannot play either.
    if (twhostname(pSong->pszFile + 1, strHost.data(), static_cast<ULONG>(strHost.size())) !=
        NO_ERROR)
      continue;
    // A path no plain line holds goes as a file URI, which the readers decode.
    PCSZ pszHost = strHost.c_str();
    std::string strUri;
    if (!PlainLineHolds(pszHost)) pszHost = (strUri = FileUri(pszHost)).c_str();
    fOk = fprintf(hFile, "%s\n", pszHost) >= 0;
  }
  int err = fOk ? 0 : errno;
  if (fclose(hFile) != 0 && fOk) {
    fOk = false;
    err = errno;
  }
  *perr = err;
  return fOk;
}
