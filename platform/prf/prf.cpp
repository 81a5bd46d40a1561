// The Prf* calls: a table of open profiles over the store. Every write
// builds the changed profile, replaces the file with it and only then makes
// it current, so a write that fails leaves memory and disk as they were.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/dos/paths.h"
#include "platform/os2.h"
#include "platform/prf/place.h"
#include "platform/prf/store.h"
#include "platform/trace.h"

namespace tw::prf {
namespace {

struct Store {
  std::mutex mutex;
  std::string hostPath;
  Profile profile;
  // The file as it was read when some of its lines could not be: kept
  // beside it ("NAME.damaged") before the first write replaces it, since
  // what those lines held would be lost with them.
  std::string damaged;
};

std::mutex g_tableMutex;
std::unordered_map<HINI, std::shared_ptr<Store>> g_handles;
std::map<std::string, std::weak_ptr<Store>> g_byPath;  // one store per file
HINI g_hiniNext = 1;

// A profile name in drive form, or relative to the current directory, as a
// host path. A bare file name is the user's profile (see PlaceProfile).
bool HostPathOf(PCSZ pszName, std::string* host) {
  std::string_view name(pszName);
  if (!name.empty() && name != "." && name != ".." &&
      name.find_first_of("\\/:") == std::string_view::npos) {
    *host = PlaceProfile(std::string(name));
    return true;
  }
  return tw::dos::DriveToHost(pszName, host) == NO_ERROR && !host->empty();
}

// Key under which two opens of the same file share one store.
std::string AbsoluteOf(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

std::shared_ptr<Store> Lookup(HINI hini) {
  std::lock_guard lock(g_tableMutex);
  auto it = g_handles.find(hini);
  return it == g_handles.end() ? nullptr : it->second;
}

bool ValidName(PCSZ psz) {
  return psz && *psz;
}

// Kinds of change a write makes; Changes() answers without copying anything,
// so a save that rewrites what is there already costs next to nothing.
struct Change {
  enum { kSet, kRemoveKey, kRemoveApp } kind;
  std::string_view app, key;
  Value value;

  bool Changes(const Profile& p) const {
    switch (kind) {
      case kSet: {
        const Value* v = p.Find(app, key);
        return !v || !(*v == value);
      }
      case kRemoveKey: return p.Find(app, key) != nullptr;
      case kRemoveApp: return p.HasApp(app);
    }
    return false;
  }
  void Apply(Profile& p) {
    switch (kind) {
      case kSet: p.Set(app, key, std::move(value)); break;
      case kRemoveKey: p.RemoveKey(app, key); break;
      case kRemoveApp: p.RemoveApp(app); break;
    }
  }
};

BOOL Modify(HINI hini, Change change) {
  auto store = Lookup(hini);
  if (!store) return FALSE;
  std::lock_guard lock(store->mutex);
  if (!change.Changes(store->profile)) return TRUE;  // the file stays untouched
  Profile next = store->profile;
  change.Apply(next);
  // A damaged file is replaced only once its copy is kept.
  bool fKept =
      store->damaged.empty() || WriteFileAtomically(store->hostPath + ".damaged", store->damaged);
  if (fKept) store->damaged.clear();
  bool fWritten = fKept && WriteFileAtomically(store->hostPath, FormatProfile(next));
  tw::TraceLine(tw::TRACE_PRF, "profile %s %s", store->hostPath.c_str(),
                fWritten ? "written" : "NOT written");
  if (!fWritten) return FALSE;
  store->profile = std::move(next);
  return TRUE;
}

// What PrfQueryProfileData gives whole, or false when it is absent.
bool Contents(const Profile& p, PCSZ pszApp, PCSZ pszKey, std::string* out) {
  if (!pszApp) {
    *out = p.AppList();
    return true;
  }
  if (!p.HasApp(pszApp)) return false;
  if (!pszKey) {
    *out = p.KeyList(pszApp);
    return true;
  }
  const Value* v = p.Find(pszApp, pszKey);
  if (!v) return false;
  *out = v->bytes;
  if (v->fText) *out += '\0';
  return true;
}

}  // namespace
}  // namespace tw::prf

using namespace tw::prf;

HINI PrfOpenProfile(HAB, PCSZ pszFileName) {
  std::string host;
  if (!pszFileName || !HostPathOf(pszFileName, &host)) return NULLHANDLE;
  std::string key = AbsoluteOf(host);
  std::lock_guard lock(g_tableMutex);
  std::shared_ptr<Store> store;
  if (auto it = g_byPath.find(key); it != g_byPath.end()) store = it->second.lock();
  if (!store) {
    std::string text;
    if (!ReadProfileFile(key, &text) && errno != ENOENT) return NULLHANDLE;
    store = std::make_shared<Store>();
    store->hostPath = key;
    size_t cSkipped = 0;
    store->profile = ParseProfile(text, &cSkipped);
    if (cSkipped) store->damaged = std::move(text);
    g_byPath[key] = store;
  }
  HINI hini = g_hiniNext++;
  tw::TraceLine(tw::TRACE_PRF, "profile %u opened: %s", static_cast<unsigned>(hini), key.c_str());
  g_handles.emplace(hini, std::move(store));
  return hini;
}

BOOL PrfCloseProfile(HINI hini) {
  std::lock_guard lock(g_tableMutex);
  auto it = g_handles.find(hini);
  if (it == g_handles.end()) return FALSE;
  std::string key = it->second->hostPath;
  g_handles.erase(it);
  if (auto p = g_byPath.find(key); p != g_byPath.end() && p->second.expired()) g_byPath.erase(p);
  return TRUE;
}

BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer,
                         PULONG pulBufferLength) {
  auto store = Lookup(hini);
  if (!store || !pulBufferLength || (!pszApp && pszKey)) return FALSE;
  std::string data;
  {
    std::lock_guard lock(store->mutex);
    if (!Contents(store->profile, pszApp, pszKey, &data)) return FALSE;
  }
  ULONG cb = *pulBufferLength;
  if (!pBuffer) cb = 0;
  if (cb > data.size()) cb = static_cast<ULONG>(data.size());
  if (cb) memcpy(pBuffer, data.data(), cb);
  *pulBufferLength = cb;
  return cb == data.size() ? TRUE : FALSE;
}

ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                            ULONG cchBufferMax) {
  if (!pBuffer || cchBufferMax == 0) return 0;
  std::string text = pszDefault ? pszDefault : "";
  if (auto store = Lookup(hini); store && (pszApp || !pszKey)) {
    std::lock_guard lock(store->mutex);
    std::string data;
    if (Contents(store->profile, pszApp, pszKey, &data)) {
      text = std::move(data);
      // A text's own zero byte is added below; a list keeps its zero bytes.
      if (pszApp && pszKey && !text.empty() && text.back() == '\0') text.pop_back();
    }
  }
  size_t cb = std::min<size_t>(text.size(), cchBufferMax - 1);
  char* out = static_cast<char*>(pBuffer);
  memcpy(out, text.data(), cb);
  out[cb] = '\0';
  return static_cast<ULONG>(cb + 1);
}

BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
  auto store = Lookup(hini);
  if (!store || !pulReqLen || (!pszApp && pszKey)) return FALSE;
  std::lock_guard lock(store->mutex);
  std::string data;
  if (!Contents(store->profile, pszApp, pszKey, &data)) return FALSE;
  *pulReqLen = static_cast<ULONG>(data.size());
  return TRUE;
}

BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
  if (!ValidName(pszApp) || (pszKey && !*pszKey)) return FALSE;
  if (!pszKey) return Modify(hini, {Change::kRemoveApp, pszApp, {}, {}});
  if (!pszData) return Modify(hini, {Change::kRemoveKey, pszApp, pszKey, {}});
  return Modify(hini, {Change::kSet, pszApp, pszKey, Value{true, pszData}});
}

BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLength) {
  if (!ValidName(pszApp) || (pszKey && !*pszKey) || (!pszKey && pData)) return FALSE;
  if (!pszKey) return Modify(hini, {Change::kRemoveApp, pszApp, {}, {}});
  if (!pData) return Modify(hini, {Change::kRemoveKey, pszApp, pszKey, {}});
  return Modify(hini, {Change::kSet, pszApp, pszKey,
                       Value{false, std::string(static_cast<const char*>(pData), cchDataLength)}});
}
