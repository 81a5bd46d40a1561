// Shared machinery of the standard controls: class registration, the
// toolkit's view of them, presentation parameters and notifications.
#include "platform/core/controls.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/core/container.h"
#include "platform/core/ctlimpl.h"
#include "platform/core/wincore.h"

namespace tw::core {
namespace {

// Stands in while no view is set, so View() has an object to return and callers need no null
// check.
ControlView g_nullView;
std::atomic<ControlView*> g_view{&g_nullView};

// Guards g_presParams. It is not recursive, so it is held just around map access and not across
// calls to the view or to window procedures, which may query parameters themselves.
std::mutex g_ppLock;
std::map<HWND, std::map<ULONG, std::string>> g_presParams;

}  // namespace

void SetControlView(ControlView* view) {
  g_view = view ? view : &g_nullView;
}
ControlView& View() {
  return *g_view.load();
}

void RegisterControlClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    WinRegisterClass(0, WC_BUTTON, ButtonProc, 0, 0);
    WinRegisterClass(0, WC_ENTRYFIELD, EntryFieldProc, 0, 0);
    WinRegisterClass(0, WC_LISTBOX, ListBoxProc, 0, 0);
    WinRegisterClass(0, WC_MENU, MenuProc, 0, 0);
    WinRegisterClass(0, WC_NOTEBOOK, NotebookProc, 0, 0);
    WinRegisterClass(0, WC_CONTAINER, ContainerProc, 0, 0);
  });
}

HWND OwnerOf(HWND hwnd) {
  return WinQueryWindow(hwnd, QW_OWNER);
}

void NotifyOwner(HWND hwnd, USHORT code) {
  HWND owner = OwnerOf(hwnd);
  if (!owner) return;
  USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, code), MPFROMHWND(hwnd));
}

// Drops the window's whole parameter set, so that a later window given the same handle value does
// not start with old values.
void ForgetPresParams(HWND hwnd) {
  std::lock_guard g(g_ppLock);
  g_presParams.erase(hwnd);
}

bool QueryPresParam(HWND hwnd, ULONG id, std::string* value, bool inherit) {
  // Without inherit the step yields 0 and the loop ends after hwnd itself. The lock is taken anew
  // in each pass and is free again while the parent is looked up.
  for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT;
       h = inherit ? WinQueryWindow(h, QW_PARENT) : 0) {
    std::lock_guard g(g_ppLock);
    auto w = g_presParams.find(h);
    if (w == g_presParams.end()) continue;
    auto p = w->second.find(id);
    if (p == w->second.end()) continue;
    if (value) *value = p->second;
    return true;
  }
  return false;
}

}  // namespace tw::core

using namespace tw::core;

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
  if (!WinIsWindow(0, hwnd) || (cbParam && !pbParam)) return FALSE;
  // The explicit length keeps zero bytes inside binary values.
  std::string value(static_cast<const char*>(pbParam), cbParam);
  // A font name is a string; keep it without its terminating zero.
  if (id == PP_FONTNAMESIZE) value = value.substr(0, strnlen(value.data(), value.size()));
  {
    std::lock_guard g(g_ppLock);
    g_presParams[hwnd][id] = value;
  }
  View().presParamChanged(hwnd, id);
  WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
  return TRUE;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
  {
    std::lock_guard g(g_ppLock);
    auto w = g_presParams.find(hwnd);
    // Removing a parameter that was not set returns FALSE and notifies nobody.
    if (w == g_presParams.end() || !w->second.erase(id)) return FALSE;
  }
  View().presParamChanged(hwnd, id);
  WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
  return TRUE;
}

// The nearest window wins before the order of ids counts: id2 set on hwnd beats id1 set on its
// parent. On the same window id1 is tried first.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                        ULONG fs) {
  bool inherit = !(fs & QPF_NOINHERIT);
  for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT;
       h = inherit ? WinQueryWindow(h, QW_PARENT) : 0) {
    for (ULONG id : {id1, id2}) {
      std::string v;
      if (!id || !QueryPresParam(h, id, &v, false)) continue;
      if (pulId) *pulId = id;
      // A font name comes back as a zero-terminated string.
      if (id == PP_FONTNAMESIZE) v.push_back('\0');
      // Counts the terminator: "8.Helv" needs 7 bytes, while a cbBuf of 4 gets "8.He" without a
      // terminator and returns 4.
      ULONG n = static_cast<ULONG>(std::min<size_t>(v.size(), cbBuf));
      if (pbBuf && n) memcpy(pbBuf, v.data(), n);
      return n;
    }
  }
  // An empty value also returns 0, but then *pulId holds the id found.
  if (pulId) *pulId = 0;
  return 0;
}

BOOL WinAssociateHelpInstance(HWND, HWND) {
  return TRUE;
}
