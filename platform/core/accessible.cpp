// Names and descriptions for assistive technology, handed to the backend
// (the null backend keeps none).
#include "platform/core/backend.h"
#include "platform/core/wincore.h"
#include "platform/pmdesk.h"

namespace {

BOOL SetText(HWND hwnd, PCSZ psz, tw::WindowBackend::AccessibleText what) {
  tw::core::WindowInfo info;
  if (!tw::core::QueryWindowInfo(hwnd, &info)) return FALSE;
  tw::windowBackend().accessibleText(hwnd, what, psz ? psz : "");
  return TRUE;
}

}  // namespace

BOOL WinSetAccessibleName(HWND hwnd, PCSZ pszName) {
  return SetText(hwnd, pszName, tw::WindowBackend::AccessibleText::kName);
}

BOOL WinSetAccessibleDesc(HWND hwnd, PCSZ pszDesc) {
  return SetText(hwnd, pszDesc, tw::WindowBackend::AccessibleText::kDescription);
}
