// The desktop's other windows, for the window list and for raising them: what
// the window core asks of the window system beyond its own windows. The
// toolkit part provides it where the desktop publishes a client list; tests
// put a fake in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pmwin.h"

namespace tw {

// One top-level window as the window manager lists it.
struct DesktopClient {
  uint32_t id = 0;            // the window system's id (an X11 window)
  bool ours = false;          // one of this program's windows (frames and toolkit dialogs)
  HWND own = 0;               // ours: the frame it shows, 0 for a toolkit dialog
  std::string title;          // UTF-8, whole
  bool skipTaskList = false;  // the window manager keeps it out of task lists
};

class DesktopClients {
 public:
  virtual ~DesktopClients() = default;
  // The client list in the window manager's order. False when the desktop
  // publishes none (no window manager, no X11). Called on the GUI thread.
  virtual bool list(std::vector<DesktopClient>* out) = 0;
  // Brings a client to the front as a user's choice in a task list does.
  // False when it cannot be asked for. Called on the GUI thread.
  virtual bool activate(uint32_t id) = 0;
};

// The toolkit part registers its source at start-up (the object lives for
// the process). Tests override it with a fake; an empty override restores it.
void setDesktopClientsProvider(DesktopClients* provider);
void setDesktopClientsOverride(std::shared_ptr<DesktopClients> fake);

namespace core {
// WinSetFocus on a handle of another program's window from the window list:
// asks the desktop to activate it. False for handles that name none.
bool ActivateDesktopWindow(HWND hwnd);
}  // namespace core

}  // namespace tw
