// The desktop's other windows on X11: the window manager's EWMH client list,
// read on the X connection Qt already holds, and raising a window with
// _NET_ACTIVE_WINDOW. Without X11 (offscreen, Wayland without XWayland) or
// without a window manager that publishes the list, there is none.
// Not done: screens other than the connection's first.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "platform/core/desktop.h"
#include "platform/qt/qtinternal.h"

namespace tw::qt {
namespace {

constexpr int kScreen = 0;

// A property reply, freed with the reply.
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&free)>;

std::string Latin1ToUtf8(const char* p, int n) {
  return QString::fromLatin1(p, n).toStdString();
}

// A COMPOUND_TEXT title (older X programs such as xterm set WM_NAME so):
// ASCII on the left and Latin-1 on the right half until an escape sequence
// designates another set, and UTF-8 between ESC % G and ESC % @. Text in
// sets other than these shows as U+FFFD; control sequences are dropped.
std::string CompoundTextToUtf8(const char* p, int n) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  QString out;
  bool glAscii = true, grLatin1 = true;
  int i = 0;
  while (i < n) {
    unsigned char c = b[i];
    if (c == 0x1B) {
      int j = i + 1;
      while (j < n && b[j] >= 0x20 && b[j] <= 0x2F) ++j;  // intermediate bytes
      if (j >= n) break;
      std::string seq(p + i + 1, static_cast<size_t>(j - i - 1));
      unsigned char fin = b[j];
      i = j + 1;
      if (seq == "%" && fin == 'G') {
        // UTF-8 up to ESC % @ (or the end).
        int k = i;
        while (k < n && !(b[k] == 0x1B && k + 2 < n && b[k + 1] == '%' && b[k + 2] == '@')) ++k;
        out += QString::fromUtf8(p + i, k - i);
        i = k < n ? k + 3 : n;
      } else if (seq == "%/" && i + 1 < n) {
        // An extended segment: two length bytes, then that many bytes.
        int len = ((b[i] & 0x7F) << 7) | (b[i + 1] & 0x7F);
        i = std::min(n, i + 2 + len);
        out += QChar(QChar::ReplacementCharacter);
      } else if (seq == "(") {
        glAscii = fin == 'B';
      } else if (seq == "-" || seq == ")") {
        grLatin1 = seq == "-" && fin == 'A';
      } else if (seq == "$(" || seq == "$)" || seq == "$") {
        if (seq == "$)")
          grLatin1 = false;
        else
          glAscii = false;
      }
      continue;
    }
    ++i;
    if (c == 0x9B) {  // a direction sequence: parameters up to its final byte
      while (i < n && !(b[i] >= 0x40 && b[i] <= 0x7E)) ++i;
      ++i;
    } else if (c == '\t' || c == '\n') {
      out += QChar(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += glAscii ? QChar(c) : QChar(QChar::ReplacementCharacter);
    } else if (c >= 0xA0) {
      out += grLatin1 ? QChar(c) : QChar(QChar::ReplacementCharacter);
    }
  }
  return out.toStdString();
}

class X11Desktop : public DesktopClients {
 public:
  bool list(std::vector<DesktopClient>* out) override {
    xcb_ewmh_connection_t* e = Ewmh();
    if (!e) return false;
    xcb_connection_t* c = e->connection;
    xcb_window_t root = e->screens[kScreen]->root;
    if (!WindowManagerRuns(e, root)) return false;
    xcb_ewmh_get_windows_reply_t clients;
    if (!xcb_ewmh_get_client_list_reply(e, xcb_ewmh_get_client_list(e, kScreen), &clients, nullptr))
      return false;

    // Every request first, then the replies: one round trip for the lot.
    struct Pending {
      xcb_window_t id;
      xcb_get_property_cookie_t netName, name, state, type;
    };
    std::vector<Pending> pending;
    for (uint32_t i = 0; i < clients.windows_len; ++i) {
      xcb_window_t w = clients.windows[i];
      pending.push_back(
          {w, xcb_ewmh_get_wm_name(e, w),
           xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
           xcb_ewmh_get_wm_state(e, w), xcb_ewmh_get_wm_window_type(e, w)});
    }
    xcb_ewmh_get_windows_reply_wipe(&clients);

    std::unordered_map<xcb_window_t, HWND> own = OwnWindows();
    out->clear();
    for (const Pending& p : pending) {
      DesktopClient client;
      client.id = p.id;
      auto it = own.find(p.id);
      client.ours = it != own.end();
      client.own = client.ours ? it->second : 0;
      client.title = Title(e, p.netName, p.name);
      client.skipTaskList = Hidden(e, p.state, p.type);
      out->push_back(std::move(client));
    }
    return true;
  }

  bool activate(uint32_t id) override {
    xcb_ewmh_connection_t* e = Ewmh();
    if (!e) return false;
    // Source "pager": the user chose it in a task list, which window
    // managers honour without focus-stealing checks.
    xcb_ewmh_request_change_active_window(e, kScreen, id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          XCB_CURRENT_TIME, XCB_NONE);
    xcb_flush(e->connection);
    return true;
  }

 private:
  struct EwmhDeleter {
    void operator()(xcb_ewmh_connection_t* e) const {
      xcb_ewmh_connection_wipe(e);
      delete e;
    }
  };

  // The EWMH atoms of Qt's X connection, made once per connection.
  xcb_ewmh_connection_t* Ewmh() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c)) return nullptr;
    if (ewmh_ && ewmh_->connection == c) return ewmh_.get();
    auto e = std::unique_ptr<xcb_ewmh_connection_t, EwmhDeleter>(new xcb_ewmh_connection_t{});
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c, e.get());
    if (!cookies || !xcb_ewmh_init_atoms_replies(e.get(), cookies, nullptr) ||
        e->nb_screens <= kScreen) {
      ewmh_.reset();
      return nullptr;
    }
    ewmh_ = std::move(e);
    return ewmh_.get();
  }

  // A window manager that publishes EWMH names its check window on the root
  // and on the window itself; a list left behind by one that ended does not
  // count.
  static bool WindowManagerRuns(xcb_ewmh_connection_t* e, xcb_window_t root) {
    xcb_window_t check = 0, self = 0;
    if (!xcb_ewmh_get_supporting_wm_check_reply(e, xcb_ewmh_get_supporting_wm_check(e, root),
                                                &check, nullptr))
      return false;
    return xcb_ewmh_get_supporting_wm_check_reply(e, xcb_ewmh_get_supporting_wm_check(e, check),
                                                  &self, nullptr) &&
           self == check;
  }

  // This program's X windows: frames with their handles, toolkit dialogs 0.
  static std::unordered_map<xcb_window_t, HWND> OwnWindows() {
    std::unordered_map<xcb_window_t, HWND> own;
    for (QWindow* w : QGuiApplication::allWindows())
      if (w->handle()) own[static_cast<xcb_window_t>(w->winId())] = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() && w->windowHandle()->handle())
        own[static_cast<xcb_window_t>(w->winId())] = WindowOf(w);
    return own;
  }

  // The COMPOUND_TEXT atom of the connection, asked for once.
  static xcb_atom_t CompoundText(xcb_ewmh_connection_t* e) {
    static xcb_connection_t* conn = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (conn != e->connection) {
      conn = e->connection;
      static const char kName[] = "COMPOUND_TEXT";
      std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
          xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, sizeof kName - 1, kName), nullptr),
          &free);
      atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    return atom;
  }

  // _NET_WM_NAME in UTF-8, else WM_NAME (Latin-1, UTF-8 or compound text).
  static std::string Title(xcb_ewmh_connection_t* e, xcb_get_property_cookie_t netName,
                           xcb_get_property_cookie_t name) {
    std::string title;
    xcb_ewmh_get_utf8_strings_reply_t utf8;
    bool haveNet = xcb_ewmh_get_wm_name_reply(e, netName, &utf8, nullptr);
    if (haveNet) {
      title.assign(utf8.strings, utf8.strings_len);
      xcb_ewmh_get_utf8_strings_reply_wipe(&utf8);
    }
    PropertyReply r(xcb_get_property_reply(e->connection, name, nullptr), &free);
    if (!haveNet && r && r->format == 8) {
      auto* p = static_cast<const char*>(xcb_get_property_value(r.get()));
      int n = xcb_get_property_value_length(r.get());
      title = r->type == e->UTF8_STRING    ? std::string(p, static_cast<size_t>(n))
              : r->type == CompoundText(e) ? CompoundTextToUtf8(p, n)
                                           : Latin1ToUtf8(p, n);
    }
    size_t nul = title.find('\0');
    if (nul != std::string::npos) title.resize(nul);
    return title;
  }

  // Kept out of task lists by the window manager's rules.
  static bool Hidden(xcb_ewmh_connection_t* e, xcb_get_property_cookie_t state,
                     xcb_get_property_cookie_t type) {
    bool hidden = false;
    xcb_ewmh_get_atoms_reply_t atoms;
    if (xcb_ewmh_get_wm_state_reply(e, state, &atoms, nullptr)) {
      for (uint32_t i = 0; i < atoms.atoms_len; ++i)
        hidden |= atoms.atoms[i] == e->_NET_WM_STATE_SKIP_TASKBAR;
      xcb_ewmh_get_atoms_reply_wipe(&atoms);
    }
    if (xcb_ewmh_get_wm_window_type_reply(e, type, &atoms, nullptr)) {
      for (uint32_t i = 0; i < atoms.atoms_len; ++i)
        hidden |= atoms.atoms[i] == e->_NET_WM_WINDOW_TYPE_DESKTOP ||
                  atoms.atoms[i] == e->_NET_WM_WINDOW_TYPE_DOCK;
      xcb_ewmh_get_atoms_reply_wipe(&atoms);
    }
    return hidden;
  }

  std::unique_ptr<xcb_ewmh_connection_t, EwmhDeleter> ewmh_;
};

// Never destroyed: the layer may ask for the list while the process exits.
struct Registrar {
  Registrar() { setDesktopClientsProvider(new X11Desktop); }
} g_registrar;

}  // namespace
}  // namespace tw::qt
