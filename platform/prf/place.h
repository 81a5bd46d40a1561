// Where a profile opened by a bare file name ("Tunewell.INI") lives.
#pragma once

#include <string>

namespace tw::prf {

// The host path of the profile called name (a file name without directory):
// name itself when an entry of that name is in the current directory
// (portable use); otherwise name in $XDG_CONFIG_HOME/tunewell/ (by default
// ~/.config/tunewell/), whose missing directories are made with mode 0700.
// Without a home directory it stays in the current directory.
std::string PlaceProfile(const std::string& name);

}  // namespace tw::prf
