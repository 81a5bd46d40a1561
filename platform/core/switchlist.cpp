// WinQuerySwitchList: this program's task-list frames and, where the desktop
// publishes them, the other programs' windows. Other programs' windows get
// handles of their own here; the core's window calls refuse them, and
// WinSetFocus on one asks the desktop to activate that window.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/core/desktop.h"
#include "platform/core/state.h"
#include "platform/core/wincore.h"

static_assert(sizeof(SWENTRY) == 100, "a window-list entry is 100 bytes");
static_assert(offsetof(SWBLOCK, aswentry) == sizeof(ULONG), "entries follow the count");

namespace tw {
namespace {

struct Sources {
  std::mutex m;
  DesktopClients* provider = nullptr;
  std::shared_ptr<DesktopClients> fake;
};

Sources& sources() {
  static Sources* s = new Sources;  // never destroyed: threads may outlive exit
  return *s;
}

std::shared_ptr<DesktopClients> CurrentSource() {
  Sources& s = sources();
  std::lock_guard g(s.m);
  if (s.fake) return s.fake;
  // The provider lives for the process: a non-owning handle.
  return s.provider ? std::shared_ptr<DesktopClients>(s.provider, [](DesktopClients*) {}) : nullptr;
}

// Handles of other programs' windows, kept while they stay in the list.
struct Foreign {
  std::mutex m;
  std::unordered_map<uint32_t, HWND> byId;
  std::unordered_map<HWND, uint32_t> byHandle;
};

Foreign& foreign() {
  static Foreign* f = new Foreign;
  return *f;
}

// Runs a desktop call where toolkits allow it: on the GUI thread if there
// is one.
template <typename F>
void OnGuiThread(F&& fn) {
  bool hasGui;
  {
    std::lock_guard g(core::state().lock);
    hasGui = core::state().guiQueue != nullptr;
  }
  if (hasGui && !core::IsGuiThread())
    core::RunOnGuiThread(fn);
  else
    fn();
}

struct Entry {
  HWND hwnd;
  std::string title;
  bool visible;
  uint32_t desktopId;
  bool own;
};

// Copies a title, cut at a UTF-8 character boundary to fit the field.
void CopyTitle(const std::string& title, CHAR* out, size_t size) {
  size_t n = std::min(title.size(), size - 1);
  while (n > 0 && n < title.size() && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80) --n;
  memcpy(out, title.data(), n);
  out[n] = 0;
}

std::vector<Entry> OwnEntries() {
  std::vector<Entry> own;
  core::State& st = core::state();
  std::lock_guard g(st.lock);
  for (HWND h : st.desktopChildren) {
    core::Window* w = core::FindWindow(h);
    if (w && w->taskList) own.push_back({h, w->text, (w->style & WS_VISIBLE) != 0, 0, true});
  }
  // In the order they were made, as a task list adds them.
  std::sort(own.begin(), own.end(), [](const Entry& a, const Entry& b) {
    return (a.hwnd & 0x00FFFFFF) < (b.hwnd & 0x00FFFFFF);
  });
  return own;
}

HWND ForeignHandle(Foreign& f, uint32_t id, std::unordered_map<uint32_t, HWND>* seen) {
  auto it = f.byId.find(id);
  HWND h;
  if (it != f.byId.end()) {
    h = it->second;
  } else {
    std::lock_guard g(core::state().lock);
    h = core::NewHandle();
  }
  (*seen)[id] = h;
  return h;
}

std::vector<Entry> Snapshot() {
  std::vector<Entry> own = OwnEntries();
  std::shared_ptr<DesktopClients> source = CurrentSource();
  std::vector<DesktopClient> clients;
  bool listed = false;
  if (source) OnGuiThread([&] { listed = source->list(&clients); });
  if (!listed) return own;

  std::vector<Entry> all;
  std::vector<bool> used(own.size(), false);
  Foreign& f = foreign();
  std::lock_guard g(f.m);
  std::unordered_map<uint32_t, HWND> seen;
  for (const DesktopClient& c : clients) {
    if (c.ours) {
      // Our frames stand where the window manager has them; toolkit dialogs
      // and frames without a task-list entry are left out.
      for (size_t i = 0; i < own.size(); ++i) {
        if (!used[i] && own[i].hwnd == c.own) {
          used[i] = true;
          own[i].desktopId = c.id;
          all.push_back(own[i]);
        }
      }
      continue;
    }
    if (seen.count(c.id)) continue;
    all.push_back({ForeignHandle(f, c.id, &seen), c.title, !c.skipTaskList, c.id, false});
  }
  // Frames the window manager does not manage (not shown) come last.
  for (size_t i = 0; i < own.size(); ++i)
    if (!used[i]) all.push_back(own[i]);
  // Windows that left the list lose their handles.
  f.byId = std::move(seen);
  f.byHandle.clear();
  for (auto& [id, h] : f.byId) f.byHandle[h] = id;
  return all;
}

}  // namespace

void setDesktopClientsProvider(DesktopClients* provider) {
  std::lock_guard g(sources().m);
  sources().provider = provider;
}

void setDesktopClientsOverride(std::shared_ptr<DesktopClients> fake) {
  std::lock_guard g(sources().m);
  sources().fake = std::move(fake);
}

namespace core {

bool ActivateDesktopWindow(HWND hwnd) {
  uint32_t id;
  {
    Foreign& f = foreign();
    std::lock_guard g(f.m);
    auto it = f.byHandle.find(hwnd);
    if (it == f.byHandle.end()) return false;
    id = it->second;
  }
  std::shared_ptr<DesktopClients> source = CurrentSource();
  bool ok = false;
  if (source) OnGuiThread([&] { ok = source->activate(id); });
  return ok;
}

}  // namespace core
}  // namespace tw

ULONG WinQuerySwitchList(HAB, PSWBLOCK pswblk, ULONG cbBuf) {
  std::vector<tw::Entry> entries = tw::Snapshot();
  if (!pswblk || cbBuf < sizeof(ULONG)) return static_cast<ULONG>(entries.size());
  size_t fit = (cbBuf - sizeof(ULONG)) / sizeof(SWENTRY);
  size_t n = std::min(fit, entries.size());
  pswblk->cswentry = static_cast<ULONG>(n);
  for (size_t i = 0; i < n; ++i) {
    const tw::Entry& e = entries[i];
    SWENTRY* out = &pswblk->aswentry[i];
    memset(out, 0, sizeof *out);
    out->hswitch = e.hwnd;
    out->swctl.hwnd = e.hwnd;
    if (e.own) WinQueryWindowProcess(e.hwnd, &out->swctl.idProcess, nullptr);
    out->swctl.uchVisibility = e.visible ? SWL_VISIBLE : SWL_INVISIBLE;
    out->swctl.fbJump = 1;
    out->swctl.ulDesktopId = e.desktopId;
    tw::CopyTitle(e.title, out->swctl.szSwtitle, sizeof out->swctl.szSwtitle);
  }
  return static_cast<ULONG>(n);
}
