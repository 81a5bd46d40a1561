// The per-user runtime directory of the layer: sockets and lock files of the
// parts that reach other processes of the same user live there.
#pragma once

#include <string>

#include "platform/bsedos.h"

namespace tw::dos {

// $XDG_RUNTIME_DIR/tunewell when XDG_RUNTIME_DIR names an absolute directory,
// /tmp/tunewell-<uid> otherwise. Created with mode 0700; refused (an error
// code) when it exists but is not a directory of this user that only this
// user can enter, or when it is a symbolic link.
APIRET RuntimeDir(std::string* dir);

}  // namespace tw::dos
