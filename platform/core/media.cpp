// The desktop media controls without a toolkit: the state the program told,
// the requests of the desktop turned into the program's messages, and file
// URIs. Without a bus part (the toolkit-free build) every call is a no-op.
#include "platform/core/media.h"

#include <deque>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/dos/paths.h"

namespace tw::media {
namespace {

struct Setup {
  HWND hwnd = 0;
  MEDIAMSG play{}, stop{}, next{}, previous{}, raise{}, quit{}, open{}, loop{};
};

struct TrackKey {
  unsigned long long serial;
  std::string file;
};

std::mutex g_lock;                                                  // guards everything below
std::unique_ptr<MediaBus>& g_bus = *new std::unique_ptr<MediaBus>;  // outlives exit
std::unique_ptr<MediaBus> (*g_factory)() = nullptr;
bool g_open = false;
Setup g_setup;
Snapshot g_snap;
// The song keys reported last, with the serial each stands for, so that a
// song that comes back (Previous) keeps its track id. A key that comes back
// with another file (the song it stood for is gone and its memory serves a
// new one) gets a new serial. Only the most recent keys are kept: the
// program never says when a song is gone, and a day of songs must not pile
// up here. A song older than that simply gets a new id when it returns.
constexpr size_t kKeptTracks = 256;
std::map<ULONG_PTR, TrackKey> g_tracks;
std::deque<ULONG_PTR> g_trackOrder;  // the keys of g_tracks, oldest first
unsigned long long g_lastSerial = 0;

unsigned long long TrackFor(ULONG_PTR key, const std::string& file) {
  auto [it, added] = g_tracks.try_emplace(key);
  if (added) {
    g_trackOrder.push_back(key);
    if (g_trackOrder.size() > kKeptTracks) {
      g_tracks.erase(g_trackOrder.front());
      g_trackOrder.pop_front();
    }
  }
  TrackKey& k = it->second;
  if (k.serial == 0 || k.file != file) k = TrackKey{++g_lastSerial, file};
  return k.serial;
}

std::string Str(PCSZ psz) {
  return psz ? std::string(psz) : std::string();
}

std::vector<std::string> SplitTypes(PCSZ psz) {
  std::vector<std::string> types;
  std::string s = Str(psz);
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(';', start);
    if (end == std::string::npos) end = s.size();
    if (end > start) types.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return types;
}

std::string UrlOf(PCSZ pszFile) {
  std::string host;
  if (!pszFile || tw::dos::DriveToHost(pszFile, &host) != NO_ERROR) return {};
  return HostToFileUri(host);
}

// Sends one of the program's messages to the control window, if it takes
// input now. mp1 of 0 leaves the message's own mp1.
void Send(MEDIAMSG Setup::*which, bool evenDisabled = false, MPARAM mp1 = nullptr) {
  HWND hwnd;
  MEDIAMSG m;
  {
    std::lock_guard g(g_lock);
    if (!g_open) return;
    hwnd = g_setup.hwnd;
    m = g_setup.*which;
  }
  if (!m.msg || !WinIsWindow(0, hwnd)) return;
  if (!evenDisabled && !WinIsWindowEnabled(hwnd)) return;
  WinSendMsg(hwnd, m.msg, mp1 ? mp1 : m.mp1, m.mp2);
}

bool Playing() {
  std::lock_guard g(g_lock);
  return g_snap.playing;
}

}  // namespace

void setMediaBusFactory(std::unique_ptr<MediaBus> (*factory)()) {
  std::lock_guard g(g_lock);
  g_factory = factory;
}

void setMediaBus(std::unique_ptr<MediaBus> bus) {
  std::lock_guard g(g_lock);
  g_bus = std::move(bus);
  g_open = false;
}

Snapshot Current() {
  std::lock_guard g(g_lock);
  return g_snap;
}

size_t KnownTracks() {
  std::lock_guard g(g_lock);
  return g_tracks.size();
}

bool IsOpen() {
  std::lock_guard g(g_lock);
  return g_open;
}

void Play() {
  Send(&Setup::play);
}

void PlayPause() {
  if (Playing())
    Send(&Setup::stop);
  else
    Send(&Setup::play);
}

void Stop() {
  // Stop on a stopped queue would empty it: a media key pressed twice must
  // not throw the queue away.
  if (Playing()) Send(&Setup::stop);
}

void Next() {
  Send(&Setup::next);
}

void Previous() {
  Send(&Setup::previous);
}

void Raise() {
  Send(&Setup::raise, true);
}

void Quit() {
  Send(&Setup::quit);
}

OpenResult OpenUri(std::string_view uri) {
  std::string host;
  bool notFile = false;
  if (!FileUriToHost(uri, &host, &notFile))
    return notFile ? OpenResult::kNotFileUri : OpenResult::kBadUri;
  // Drive form cannot hold every host name; such a name would reach another file.
  if (!tw::dos::HasDriveForm(host)) return OpenResult::kBadUri;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(host, ec)) return OpenResult::kNoFile;
  HWND hwnd;
  MEDIAMSG m;
  {
    std::lock_guard g(g_lock);
    if (!g_open) return OpenResult::kRefused;
    hwnd = g_setup.hwnd;
    m = g_setup.open;
  }
  if (!m.msg || !WinIsWindow(0, hwnd) || !WinIsWindowEnabled(hwnd)) return OpenResult::kRefused;
  std::string fileString = "\"" + tw::dos::HostToDrive(host);
  WinSendMsg(hwnd, m.msg, MPFROMP(fileString.c_str()), m.mp2);
  return OpenResult::kQueued;
}

bool SetLoopStatus(std::string_view status) {
  ULONG fLoop;
  if (status == "None")
    fLoop = 0;
  else if (status == "Playlist")
    fLoop = 1;
  else
    return false;
  HWND hwnd;
  MEDIAMSG m;
  {
    std::lock_guard g(g_lock);
    if (!g_open) return true;
    hwnd = g_setup.hwnd;
    m = g_setup.loop;
  }
  if (m.msg && WinIsWindow(0, hwnd) && WinIsWindowEnabled(hwnd))
    WinSendMsg(hwnd, m.msg, MPFROMLONG(fLoop), m.mp2);
  return true;
}

}  // namespace tw::media

using namespace tw::media;

BOOL WinMediaOpen(HWND hwnd, const MEDIASETUP* pSetup) {
  if (!pSetup || !pSetup->pszName || !WinIsWindow(0, hwnd)) return FALSE;
  MediaBus* bus;
  std::string name = pSetup->pszName;
  {
    std::lock_guard g(g_lock);
    if (!g_bus && g_factory) g_bus = g_factory();
    if (!g_bus) return FALSE;
    bus = g_bus.get();
    if (g_open) {
      g_open = false;
      bus->close();
    }
    g_setup = Setup{hwnd,
                    pSetup->msgPlay,
                    pSetup->msgStop,
                    pSetup->msgNext,
                    pSetup->msgPrevious,
                    pSetup->msgRaise,
                    pSetup->msgQuit,
                    pSetup->msgOpen,
                    pSetup->msgLoop};
    g_snap.name = name;
    g_snap.identity = Str(pSetup->pszIdentity);
    g_snap.desktopEntry = Str(pSetup->pszDesktopEntry);
    g_snap.mimeTypes = SplitTypes(pSetup->pszMimeTypes);
  }
  // The bus part reads the snapshot while it publishes: no lock held here.
  bool ok = bus->open(name);
  std::lock_guard g(g_lock);
  g_open = ok;
  return ok ? TRUE : FALSE;
}

void WinMediaSetState(const MEDIASTATE* pState) {
  if (!pState) return;
  unsigned changes = 0;
  MediaBus* bus = nullptr;
  {
    std::lock_guard g(g_lock);
    // Nobody to show it to: the program reports again once the controls are open.
    if (!g_open) return;
    Snapshot& s = g_snap;
    auto note = [&changes](bool& field, BOOL value, Change c) {
      if (field != (value != FALSE)) {
        field = value != FALSE;
        changes |= c;
      }
    };
    note(s.playing, pState->fPlaying, kPlaybackStatus);
    note(s.canPlay, pState->fCanPlay, kCanPlay);
    note(s.canNext, pState->fCanNext, kCanGoNext);
    note(s.canPrevious, pState->fCanPrevious, kCanGoPrevious);
    note(s.looping, pState->fLooping, kLoopStatus);

    unsigned long long track = 0;
    std::string file = Str(pState->pszFile);
    if (pState->idSong) track = TrackFor(pState->idSong, file);
    // The URI is made again only for another file.
    static std::string strLastFile;
    std::string url = s.url;
    if (!track) {
      url.clear();
    } else if (!s.track || file != strLastFile) {
      url = UrlOf(pState->pszFile);
    }
    strLastFile = file;
    std::string title = track ? Str(pState->pszTitle) : std::string();
    std::string player = track ? Str(pState->pszPlayer) : std::string();
    if (track != s.track || url != s.url || title != s.title || player != s.player) {
      s.track = track;
      s.url = std::move(url);
      s.title = std::move(title);
      s.player = std::move(player);
      changes |= kMetadata;
    }
    if (changes) bus = g_bus.get();
  }
  if (bus) bus->changed(changes);
}

void WinMediaSetPosition(LONG lSeconds) {
  std::lock_guard g(g_lock);
  g_snap.positionUs = lSeconds > 0 ? static_cast<long long>(lSeconds) * 1000000 : 0;
}

void WinMediaClose(void) {
  MediaBus* bus = nullptr;
  {
    std::lock_guard g(g_lock);
    if (!g_open) return;
    g_open = false;
    bus = g_bus.get();
    g_setup = Setup{};
  }
  bus->close();
}
