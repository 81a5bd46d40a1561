// Entry fields (WC_ENTRYFIELD): one line of text (the window text), its
// limit for typing, and the focus and change notifications.
#include <mutex>
#include <unordered_map>

#include "platform/core/ctlimpl.h"
#include "platform/core/wincore.h"

namespace tw::core {
namespace {

// Holds the state of each entry field beside its window text, in a table keyed by window handle.
// WM_CREATE adds the record and WM_DESTROY removes it. The user's typing and focus changes come in
// through EntryUserText and EntryUserFocus, which notify the owner; the program's EM_ messages
// come through EntryFieldProc, which tells the view when the limit or the read-only state changes.
// Those notifications go out after g_lock is released, so a handler may call back into the field.
struct EntryData {
  LONG limit = ES_DEFAULTTEXTLIMIT;
  bool readOnly = false;
  bool changed = false;
  SHORT selStart = 0, selEnd = 0;
};

std::mutex g_lock;
std::unordered_map<HWND, EntryData> g_fields;

// The first n bytes of s, not cutting a UTF-8 character in two.
std::string CutUtf8(const std::string& s, size_t n) {
  // Past this test s[n] exists, so the loop can look at the first byte cut off. For "é" (C3 A9)
  // and n = 1, s[1] is a continuation byte, n becomes 0 and the result is empty.
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

}  // namespace

// Gives 0 for a window that has no record.
LONG EntryTextLimit(HWND hwnd) {
  std::lock_guard g(g_lock);
  auto it = g_fields.find(hwnd);
  return it == g_fields.end() ? 0 : it->second.limit;
}

bool EntryReadOnly(HWND hwnd) {
  std::lock_guard g(g_lock);
  auto it = g_fields.find(hwnd);
  return it != g_fields.end() && it->second.readOnly;
}

// The limit counts bytes, not characters. It is copied out under the lock, and the text is stored
// before EN_CHANGE so that the owner reads the new text.
void EntryUserText(HWND hwnd, const std::string& text) {
  LONG limit;
  {
    std::lock_guard g(g_lock);
    auto it = g_fields.find(hwnd);
    if (it == g_fields.end()) return;
    limit = it->second.limit;
    it->second.changed = true;
  }
  NoteWindowText(hwnd, CutUtf8(text, static_cast<size_t>(limit)));
  NotifyOwner(hwnd, EN_CHANGE);
}

void EntryUserFocus(HWND hwnd, bool gained) {
  {
    std::lock_guard g(g_lock);
    if (!g_fields.count(hwnd)) return;
  }
  NotifyOwner(hwnd, gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
      {
        std::lock_guard g(g_lock);
        EntryData d;
        // Without creation data the field starts editable.
        d.readOnly = cs && (cs->flStyle & ES_READONLY);
        g_fields[hwnd] = d;
      }
      // The widget was made before this state existed: it takes the
      // default limit now, so a field nobody set a limit for takes typing.
      View().contentChanged(hwnd);
      return nullptr;
    }
    case WM_DESTROY: {
      std::lock_guard g(g_lock);
      g_fields.erase(hwnd);
      ForgetPresParams(hwnd);
      return nullptr;
    }
    case EM_SETTEXTLIMIT: {
      {
        std::lock_guard g(g_lock);
        g_fields[hwnd].limit = SHORT1FROMMP(mp1);
      }
      View().contentChanged(hwnd);
      return MRFROMSHORT(TRUE);
    }
    case EM_QUERYTEXTLIMIT: return MRFROMLONG(EntryTextLimit(hwnd));
    case EM_QUERYCHANGED: {
      std::lock_guard g(g_lock);
      // Reading clears the flag: after typing, the first query answers TRUE and the next FALSE
      // until the user types again.
      bool changed = g_fields[hwnd].changed;
      g_fields[hwnd].changed = false;
      return MRFROMSHORT(changed);
    }
    case EM_SETREADONLY: {
      bool old;
      {
        std::lock_guard g(g_lock);
        // The answer is the state before this message, not the new one.
        old = g_fields[hwnd].readOnly;
        g_fields[hwnd].readOnly = SHORT1FROMMP(mp1) != 0;
      }
      View().contentChanged(hwnd);
      return MRFROMSHORT(old);
    }
    case EM_QUERYREADONLY: return MRFROMSHORT(EntryReadOnly(hwnd));
    case EM_SETSEL: {
      std::lock_guard g(g_lock);
      g_fields[hwnd].selStart = static_cast<SHORT>(SHORT1FROMMP(mp1));
      g_fields[hwnd].selEnd = static_cast<SHORT>(SHORT2FROMMP(mp1));
      return MRFROMSHORT(TRUE);
    }
    case EM_QUERYSEL: {
      std::lock_guard g(g_lock);
      // Returns the pair last stored by EM_SETSEL, or 0 and 0 if there was none.
      return MRFROM2SHORT(g_fields[hwnd].selStart, g_fields[hwnd].selEnd);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace tw::core
