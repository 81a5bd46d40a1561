// This process as the rest of the layer sees it: its id, and the lock file
// that keeps its window-handle tag apart from those of the other live
// processes of the user.
#pragma once

#include "platform/bsedos.h"

namespace tw::dos {

PID CurrentProcessId();

// Takes the first free one of the tags first, first+1, ... (1 to 255, going
// round) by locking its file in the runtime directory, and holds that lock
// for the whole life of the process (it ends with the process, however it
// ends). 0 when the runtime directory is unusable or every tag is taken.
ULONG HoldProcessTag(ULONG first);

}  // namespace tw::dos
