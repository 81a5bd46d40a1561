// The toolkit-free side of the desktop media controls: what the program last
// told (WinMediaSetState), what the desktop may ask for, and the one narrow
// interface to the bus part that publishes it (QtDBus in the Qt backend).
// Layer-internal; not for the program's code.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/pmdesk.h"
#include "platform/pmwin.h"

namespace tw::media {

// Properties of the player interface whose change listeners hear of.
enum Change : unsigned {
  kPlaybackStatus = 1u << 0,
  kMetadata = 1u << 1,
  kLoopStatus = 1u << 2,
  kCanPlay = 1u << 3,
  kCanGoNext = 1u << 4,
  kCanGoPrevious = 1u << 5,
};

// What the desktop is shown, taken as one consistent copy.
struct Snapshot {
  std::string name;  // bus name part, "tunewell"
  std::string identity;
  std::string desktopEntry;
  std::vector<std::string> mimeTypes;
  bool playing = false;
  bool canPlay = false;
  bool canNext = false;
  bool canPrevious = false;
  bool looping = false;
  unsigned long long track = 0;  // 0: no current song; else unique among live songs
  std::string url;               // file URI of the current song
  std::string title;
  std::string player;
  long long positionUs = 0;
};

// The part that puts the player on a bus. Called on the control window's
// thread only.
class MediaBus {
 public:
  virtual ~MediaBus() = default;
  // Claims the player's name and publishes it; false when there is no bus
  // or the name is taken.
  virtual bool open(const std::string& name) = 0;
  // Properties that changed since the last call (Change bits).
  virtual void changed(unsigned changes) = 0;
  // Gives the name back.
  virtual void close() = 0;
};

// A toolkit part registers its bus at start-up; tests install their own.
void setMediaBusFactory(std::unique_ptr<MediaBus> (*factory)());
void setMediaBus(std::unique_ptr<MediaBus> bus);

Snapshot Current();
bool IsOpen();
// How many song keys the track ids are remembered for (stays bounded).
size_t KnownTracks();

// Requests from the desktop. Each becomes the program's message, sent to the
// control window; nothing happens while that window is disabled (a modal
// dialog or message box is up), as its buttons would not take a click then.
void Play();
void PlayPause();  // Play when stopped, Stop when playing
void Stop();       // nothing when already stopped
void Next();
void Previous();
void Raise();  // also while the window is disabled
void Quit();

enum class OpenResult { kQueued, kNotFileUri, kBadUri, kNoFile, kRefused };
OpenResult OpenUri(std::string_view uri);
// "None" or "Playlist"; false for any other text (nothing changes).
bool SetLoopStatus(std::string_view status);

// File URIs and host paths (platform/dos/paths.h).
using tw::dos::FileUriToHost;
using tw::dos::HostToFileUri;

}  // namespace tw::media
