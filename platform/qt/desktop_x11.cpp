// The desktop's other windows on X11: the window manager's EWMH client list,
// read on the X connection Qt already holds, and raising a window with
// _NET_ACTIVE_WINDOW. Without X11 (offscreen, Wayland without XWayland) or
// without a window manager that publishes the list, there is none. The few
// EWMH atoms are asked for here, in one round trip when the list is first
// needed, rather than through a helper library that every start would load.
// Not done: screens other than the connection's first.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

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

// The atoms the list and the raise use, in the order of kAtomNames.
enum Atom {
  kNetSupportingWmCheck,
  kNetClientList,
  kNetWmName,
  kNetWmState,
  kNetWmStateSkipTaskbar,
  kNetWmWindowType,
  kNetWmWindowTypeDesktop,
  kNetWmWindowTypeDock,
  kNetActiveWindow,
  kUtf8String,
  kCompoundText,
  kAtomCount
};
constexpr const char* kAtomNames[kAtomCount] = {"_NET_SUPPORTING_WM_CHECK",
                                                "_NET_CLIENT_LIST",
                                                "_NET_WM_NAME",
                                                "_NET_WM_STATE",
                                                "_NET_WM_STATE_SKIP_TASKBAR",
                                                "_NET_WM_WINDOW_TYPE",
                                                "_NET_WM_WINDOW_TYPE_DESKTOP",
                                                "_NET_WM_WINDOW_TYPE_DOCK",
                                                "_NET_ACTIVE_WINDOW",
                                                "UTF8_STRING",
                                                "COMPOUND_TEXT"};

// Whole properties: far more than any list or title holds.
constexpr uint32_t kWholeProperty = 0x1FFFFFFF;

// _NET_ACTIVE_WINDOW's source indication of a pager or task list.
constexpr uint32_t kSourcePager = 2;

// Qt's X connection with the atoms of this file, asked for once per
// connection.
struct Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = XCB_NONE;
  xcb_atom_t atoms[kAtomCount] = {};
  xcb_atom_t operator[](Atom a) const { return atoms[a]; }
};

// A property's 32-bit values of the given type; false when it is missing or
// of another kind.
bool Values32(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t type,
              std::vector<uint32_t>* out) {
  out->clear();
  PropertyReply r(xcb_get_property_reply(c, cookie, nullptr), &free);
  if (!r || r->type != type || r->format != 32) return false;
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  out->assign(v, v + xcb_get_property_value_length(r.get()) / 4);
  return true;
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                      xcb_atom_t type, uint32_t length = kWholeProperty) {
  return xcb_get_property(c, 0, w, property, type, 0, length);
}

class X11Desktop : public DesktopClients {
 public:
  bool list(std::vector<DesktopClient>* out) override {
    const Connection* x = Atoms();
    if (!x) return false;
    xcb_connection_t* c = x->c;
    if (!WindowManagerRuns(*x)) return false;
    std::vector<uint32_t> clients;
    if (!Values32(c, AskProperty(c, x->root, (*x)[kNetClientList], XCB_ATOM_WINDOW),
                  XCB_ATOM_WINDOW, &clients))
      return false;

    // Every request first, then the replies: one round trip for the lot.
    struct Pending {
      xcb_window_t id;
      xcb_get_property_cookie_t netName, name, state, type;
    };
    std::vector<Pending> pending;
    for (xcb_window_t w : clients) {
      pending.push_back({w, AskProperty(c, w, (*x)[kNetWmName], (*x)[kUtf8String]),
                         AskProperty(c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 1024),
                         AskProperty(c, w, (*x)[kNetWmState], XCB_ATOM_ATOM),
                         AskProperty(c, w, (*x)[kNetWmWindowType], XCB_ATOM_ATOM)});
    }

    std::unordered_map<xcb_window_t, HWND> own = OwnWindows();
    out->clear();
    for (const Pending& p : pending) {
      DesktopClient client;
      client.id = p.id;
      auto it = own.find(p.id);
      client.ours = it != own.end();
      client.own = client.ours ? it->second : 0;
      client.title = Title(*x, p.netName, p.name);
      client.skipTaskList = Hidden(*x, p.state, p.type);
      out->push_back(std::move(client));
    }
    return true;
  }

  bool activate(uint32_t id) override {
    const Connection* x = Atoms();
    if (!x) return false;
    // Source "pager": the user chose it in a task list, which window
    // managers honour without focus-stealing checks.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = id;
    ev.type = (*x)[kNetActiveWindow];
    ev.data.data32[0] = kSourcePager;
    ev.data.data32[1] = XCB_CURRENT_TIME;
    ev.data.data32[2] = XCB_NONE;
    xcb_send_event(x->c, 0, x->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(x->c);
    return true;
  }

 private:
  // The atoms of Qt's X connection, made once per connection.
  const Connection* Atoms() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c)) return nullptr;
    if (conn_.c == c) return &conn_;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < kScreen && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) return nullptr;
    Connection made;
    made.c = c;
    made.root = screens.data->root;
    xcb_intern_atom_cookie_t cookies[kAtomCount];
    for (int i = 0; i < kAtomCount; ++i)
      cookies[i] =
          xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(kAtomNames[i])), kAtomNames[i]);
    bool all = true;
    for (int i = 0; i < kAtomCount; ++i) {
      std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
          xcb_intern_atom_reply(c, cookies[i], nullptr), &free);
      all = all && r;
      made.atoms[i] = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    if (!all) return nullptr;
    conn_ = made;
    return &conn_;
  }

  // A window manager that publishes EWMH names its check window on the root
  // and on the window itself; a list left behind by one that ended does not
  // count.
  static bool WindowManagerRuns(const Connection& x) {
    auto check = [&](xcb_window_t w) {
      std::vector<uint32_t> v;
      Values32(x.c, AskProperty(x.c, w, x[kNetSupportingWmCheck], XCB_ATOM_WINDOW, 1),
               XCB_ATOM_WINDOW, &v);
      return v.empty() ? static_cast<xcb_window_t>(XCB_NONE) : static_cast<xcb_window_t>(v[0]);
    };
    xcb_window_t wm = check(x.root);
    return wm != XCB_NONE && check(wm) == wm;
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

  // _NET_WM_NAME in UTF-8, else WM_NAME (Latin-1, UTF-8 or compound text).
  static std::string Title(const Connection& x, xcb_get_property_cookie_t netName,
                           xcb_get_property_cookie_t name) {
    std::string title;
    PropertyReply net(xcb_get_property_reply(x.c, netName, nullptr), &free);
    bool haveNet = net && net->type == x[kUtf8String] && net->format == 8;
    if (haveNet)
      title.assign(static_cast<const char*>(xcb_get_property_value(net.get())),
                   static_cast<size_t>(xcb_get_property_value_length(net.get())));
    PropertyReply r(xcb_get_property_reply(x.c, name, nullptr), &free);
    if (!haveNet && r && r->format == 8) {
      auto* p = static_cast<const char*>(xcb_get_property_value(r.get()));
      int n = xcb_get_property_value_length(r.get());
      title = r->type == x[kUtf8String]     ? std::string(p, static_cast<size_t>(n))
              : r->type == x[kCompoundText] ? CompoundTextToUtf8(p, n)
                                            : Latin1ToUtf8(p, n);
    }
    size_t nul = title.find('\0');
    if (nul != std::string::npos) title.resize(nul);
    return title;
  }

  // Kept out of task lists by the window manager's rules.
  static bool Hidden(const Connection& x, xcb_get_property_cookie_t state,
                     xcb_get_property_cookie_t type) {
    bool hidden = false;
    std::vector<uint32_t> atoms;
    Values32(x.c, state, XCB_ATOM_ATOM, &atoms);
    for (uint32_t a : atoms) hidden |= a == x[kNetWmStateSkipTaskbar];
    Values32(x.c, type, XCB_ATOM_ATOM, &atoms);
    for (uint32_t a : atoms)
      hidden |= a == x[kNetWmWindowTypeDesktop] || a == x[kNetWmWindowTypeDock];
    return hidden;
  }

  Connection conn_;
};

// Never destroyed: the layer may ask for the list while the process exits.
struct Registrar {
  Registrar() { setDesktopClientsProvider(new X11Desktop); }
} g_registrar;

}  // namespace
}  // namespace tw::qt
