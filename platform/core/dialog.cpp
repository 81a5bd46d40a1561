// Dialogs from the program's templates: loading, modal processing, dismissal,
// default processing, dialog items and dialog units.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/core/backend.h"
#include "platform/core/ctlimpl.h"
#include "platform/core/wincore.h"
#include "platform/pmdesk.h"
#include "platform/pmres.h"

namespace tw::core {
namespace {

struct DialogRec {
  PFNWP frameProc = nullptr;  // the frame's own procedure, under the dialog's
  ULONG flFrame = 0;
  ULONG result = DID_ERROR;
  bool dismissed = false;
  HWND focusBefore = 0;  // where the focus was when the dialog was loaded
};

constexpr LONG kTitleBarRoom = 24;  // pixels

std::mutex g_lock;
std::unordered_map<HWND, DialogRec> g_dialogs;

bool FindDialog(HWND hwnd, DialogRec* rec) {
  std::lock_guard g(g_lock);
  auto it = g_dialogs.find(hwnd);
  if (it == g_dialogs.end()) return false;
  if (rec) *rec = it->second;
  return true;
}

// Where a dialog goes, in its parent's pixels. A dialog on the desktop with
// an owner window opens centred on the owner, as desktop dialogs do; one that
// would hide most of the owner (the setup notebook over the small control
// window) opens beside it where the screen has room, above, below, right or
// left, so the owner stays in view. Either way it stays on the screen. A
// dialog without an owner, or one that asks for the screen's alignment,
// stands at its template position.
POINTL DialogPosition(HWND hwndParent, HWND hwndOwner, const TWDLGTEMPLATE& t) {
  POINTL pos{DlgUnitsToPixelsX(t.x), DlgUnitsToPixelsY(t.y)};
  if (hwndParent != HWND_DESKTOP || !hwndOwner || hwndOwner == HWND_DESKTOP ||
      (t.flStyle & FS_SCREENALIGN) || !WinIsWindow(0, hwndOwner))
    return pos;
  RECTL owner{0, 0, 0, 0};
  WinQueryWindowRect(hwndOwner, &owner);
  WinMapWindowPoints(hwndOwner, HWND_DESKTOP, reinterpret_cast<POINTL*>(&owner), 2);
  LONG cx = DlgUnitsToPixelsX(t.cx), cy = DlgUnitsToPixelsY(t.cy);
  // The screen the owner stands on, where the desktop spans several.
  RECTL screen;
  WinQueryScreenRect(&owner, &screen);
  // The desktop draws a title bar above the window, and some window
  // managers put the window itself below it, a title's height lower than
  // asked: room is kept for it above, and below where the screen has it, so
  // that the window's lower edge (the notebook's OK) stays on the screen.
  LONG title = (t.flFrame & FCF_TITLEBAR) ? kTitleBarRoom : 0;
  auto onScreenX = [&](LONG x) {
    return std::max<LONG>(screen.xLeft, std::min(x, screen.xRight - cx));
  };
  auto onScreenY = [&](LONG y) {
    LONG top = screen.yTop - title - cy;
    LONG bottom = screen.yBottom;
    return std::max<LONG>(std::min(bottom + title, std::max<LONG>(bottom, top)), std::min(y, top));
  };
  LONG centreX = onScreenX(owner.xLeft + (owner.xRight - owner.xLeft - cx) / 2);
  LONG centreY = onScreenY(owner.yBottom + (owner.yTop - owner.yBottom - cy) / 2);
  LONG coverCx =
      std::max<LONG>(0, std::min(centreX + cx, owner.xRight) - std::max(centreX, owner.xLeft));
  LONG coverCy =
      std::max<LONG>(0, std::min(centreY + cy, owner.yTop) - std::max(centreY, owner.yBottom));
  bool hidesOwner =
      2 * coverCx * coverCy > (owner.xRight - owner.xLeft) * (owner.yTop - owner.yBottom);
  if (hidesOwner) {
    if (owner.yTop + title + cy <= screen.yTop) return {centreX, owner.yTop + title};
    if (owner.yBottom - cy - title >= screen.yBottom) return {centreX, owner.yBottom - cy};
    if (owner.xRight + cx <= screen.xRight) return {owner.xRight, centreY};
    if (owner.xLeft - cx >= screen.xLeft) return {owner.xLeft - cx, centreY};
  }
  return {centreX, centreY};
}

bool IsClass(const TWDLGITEM& it, PCSZ pszClass) {
  return it.pszClass && strcmp(it.pszClass, pszClass) == 0;
}

ULONG StaticKind(const TWDLGITEM& it) {
  return IsClass(it, WC_STATIC) ? (it.flStyle & SS_PRIMARYSTYLES) : 0;
}

// The text a screen reader should call a field or list by: the static text
// right before it in the template (bitmaps between do not count), as a
// mnemonic of that text would lead to it; else the group box around it.
const char* LabelOf(const TWDLGTEMPLATE& t, size_t i) {
  const TWDLGITEM& it = t.items[i];
  size_t j = i;
  while (j > 0 &&
         (StaticKind(t.items[j - 1]) == SS_BITMAP || StaticKind(t.items[j - 1]) == SS_ICON))
    --j;
  if (j > 0 && StaticKind(t.items[j - 1]) == SS_TEXT && t.items[j - 1].pszText &&
      *t.items[j - 1].pszText)
    return t.items[j - 1].pszText;
  for (size_t k = i; k-- > 0;) {
    const TWDLGITEM& g = t.items[k];
    if (StaticKind(g) != SS_GROUPBOX || !g.pszText || !*g.pszText) continue;
    if (it.x >= g.x && it.y >= g.y && it.x + it.cx <= g.x + g.cx && it.y + it.cy <= g.y + g.cy)
      return g.pszText;
  }
  return nullptr;
}

bool Inside(HWND ancestor, HWND hwnd) {
  for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT; h = WinQueryWindow(h, QW_PARENT))
    if (h == ancestor) return true;
  return false;
}

}  // namespace

bool IsDialog(HWND hwnd) {
  return FindDialog(hwnd, nullptr);
}

}  // namespace tw::core

using namespace tw::core;

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg,
                PVOID pCreateParams) {
  RegisterControlClasses();
  const TWDLGTEMPLATE* t = TwFindDialog(idDlg);
  if (!t) return 0;
  if (!hwndParent) hwndParent = HWND_DESKTOP;
  // Shown only after WM_INITDLG, as the template asks.
  FRAMECDATA fcd{static_cast<USHORT>(sizeof(FRAMECDATA)), t->flFrame, 0, 0};
  HWND focusBefore = WinQueryFocus(HWND_DESKTOP);
  POINTL pos = DialogPosition(hwndParent, hwndOwner, *t);
  HWND hwnd = WinCreateWindow(hwndParent, WC_FRAME, t->pszTitle, t->flStyle & ~WS_VISIBLE, pos.x,
                              pos.y, DlgUnitsToPixelsX(t->cx), DlgUnitsToPixelsY(t->cy), hwndOwner,
                              HWND_TOP, t->id, &fcd, nullptr);
  if (!hwnd) return 0;
  {
    std::lock_guard g(g_lock);
    DialogRec& rec = g_dialogs[hwnd];
    rec.flFrame = t->flFrame;
    rec.focusBefore = focusBefore;
  }
  PFNWP frameProc = WinSubclassWindow(hwnd, pfnDlgProc ? pfnDlgProc : WinDefDlgProc);
  {
    std::lock_guard g(g_lock);
    g_dialogs[hwnd].frameProc = frameProc;
  }
  View().dialogCreated(hwnd, t->flFrame);
  if (t->pszFont)
    WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(strlen(t->pszFont) + 1),
                    const_cast<char*>(t->pszFont));
  for (size_t i = 0; i < t->cItems; ++i) {
    const TWDLGITEM& it = t->items[i];
    // Template order is z-order from the top, and so the tab order.
    HWND item =
        WinCreateWindow(hwnd, it.pszClass, it.pszText, it.flStyle, DlgUnitsToPixelsX(it.x),
                        DlgUnitsToPixelsY(it.y), DlgUnitsToPixelsX(it.cx), DlgUnitsToPixelsY(it.cy),
                        hwnd, HWND_BOTTOM, it.id, it.pCtlData, nullptr);
    if (item && it.pszFont)
      WinSetPresParam(item, PP_FONTNAMESIZE, static_cast<ULONG>(strlen(it.pszFont) + 1),
                      const_cast<char*>(it.pszFont));
    if (item && it.lForeColor >= 0) {
      ULONG rgb = static_cast<ULONG>(it.lForeColor);
      WinSetPresParam(item, PP_FOREGROUNDCOLOR, sizeof rgb, &rgb);
    }
    if (item && (IsClass(it, WC_ENTRYFIELD) || IsClass(it, WC_LISTBOX) ||
                 IsClass(it, WC_COMBOBOX) || IsClass(it, WC_MLE)))
      if (const char* label = LabelOf(*t, i))
        tw::windowBackend().accessibleText(item, tw::WindowBackend::AccessibleText::kLabel, label);
  }
  HWND focus = t->idFocus ? WinWindowFromID(hwnd, t->idFocus) : 0;
  MRESULT ownFocus = WinSendMsg(hwnd, WM_INITDLG, MPFROMHWND(focus), pCreateParams);
  DialogRec rec;
  if (!WinIsWindow(0, hwnd) || !FindDialog(hwnd, &rec)) return WinIsWindow(0, hwnd) ? hwnd : 0;
  if (!ownFocus && focus) WinSetFocus(HWND_DESKTOP, focus);
  if ((t->flStyle & WS_VISIBLE) && !rec.dismissed) WinShowWindow(hwnd, TRUE);
  return hwnd;
}

ULONG WinProcessDlg(HWND hwndDlg) {
  DialogRec rec;
  if (!FindDialog(hwndDlg, &rec)) return DID_ERROR;
  if (!rec.dismissed) WinShowWindow(hwndDlg, TRUE);
  HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
  bool disabled = owner && WinIsWindowEnabled(owner);
  if (disabled) WinEnableWindow(owner, FALSE);
  HAB hab = WinQueryAnchorBlock(hwndDlg);
  QMSG qmsg;
  while (FindDialog(hwndDlg, &rec) && !rec.dismissed) {
    if (!WinGetMsg(hab, &qmsg, 0, 0, 0)) {
      // The program is ending: leave the quit for the main loop.
      WinPostMsg(0, WM_QUIT, qmsg.mp1, qmsg.mp2);
      break;
    }
    WinDispatchMsg(hab, &qmsg);
  }
  if (disabled) WinEnableWindow(owner, TRUE);
  // As on the desktop, the focus goes back to the control that had it before
  // the dialog (disabling the owner may have moved it), so the next Tab goes
  // on from there.
  HWND back = rec.focusBefore;
  if (back && WinIsWindow(0, back) && !Inside(hwndDlg, back)) WinSetFocus(HWND_DESKTOP, back);
  return FindDialog(hwndDlg, &rec) && rec.dismissed ? rec.result : DID_ERROR;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
  HWND hwnd = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  if (!hwnd) return DID_ERROR;
  ULONG result = WinProcessDlg(hwnd);
  WinDestroyWindow(hwnd);
  return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG ulResult) {
  {
    std::lock_guard g(g_lock);
    auto it = g_dialogs.find(hwndDlg);
    if (it == g_dialogs.end()) return FALSE;
    it->second.dismissed = true;
    it->second.result = ulResult;
  }
  WinShowWindow(hwndDlg, FALSE);
  WinPostMsg(0, WM_NULL, nullptr, nullptr);  // wakes a modal loop waiting for messages
  return TRUE;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  DialogRec rec;
  bool isDialog = FindDialog(hwndDlg, &rec);
  switch (msg) {
    case WM_INITDLG: return MRFROMSHORT(FALSE);
    case WM_COMMAND:
      if (isDialog) WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return nullptr;
    case WM_CLOSE:
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return nullptr;
    case WM_DESTROY: {
      MRESULT r = rec.frameProc ? rec.frameProc(hwndDlg, msg, mp1, mp2) : nullptr;
      std::lock_guard g(g_lock);
      g_dialogs.erase(hwndDlg);
      ForgetPresParams(hwndDlg);
      return r;
    }
    default: break;
  }
  if (rec.frameProc && rec.frameProc != WinDefDlgProc) return rec.frameProc(hwndDlg, msg, mp1, mp2);
  return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSendMsg(item, msg, mp1, mp2) : nullptr;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item && WinSetWindowText(item, pszText);
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
  if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? static_cast<ULONG>(WinQueryWindowText(item, cchBufferMax, pchBuffer)) : 0;
}

LONG WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinQueryWindowTextLength(item) : 0;
}

BOOL WinMapDlgPoints(HWND, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords) {
  if (!prgwptl) return FALSE;
  for (ULONG i = 0; i < cwpt; ++i) {
    if (fCalcWindowCoords) {
      prgwptl[i].x = DlgUnitsToPixelsX(prgwptl[i].x);
      prgwptl[i].y = DlgUnitsToPixelsY(prgwptl[i].y);
    } else {
      prgwptl[i].x = prgwptl[i].x * 4 / DlgFontAvgCharWidth();
      prgwptl[i].y = prgwptl[i].y * 8 / kDlgFontCharHeight;
    }
  }
  return TRUE;
}
