// The per-user runtime directory of the layer: sockets and lock files of the
// parts that reach other processes of the same user live there.
#pragma once

#include <string>

#include "platform/bsedos.h"

namespace tw::dos {

// $XDG_RUNTIME_DIR/tunewell when XDG_RUNTIME_DIR names an absolute directory,
// <tmp>/tunewell-<uid> otherwise (<tmp> is $TMPDIR when it names a directory,
// else /tmp). Created with mode 0700. When it exists but is not a directory
// of this user that only this user can enter (another user made it first,
// or it is a symbolic link), it is left alone and the first private
// directory <tmp>/tunewell-<uid>-XXXXXX by name serves instead, made when
// there is none; other processes of the user choose the same one. An error
// code when neither can be had.
APIRET RuntimeDir(std::string* dir);

}  // namespace tw::dos
