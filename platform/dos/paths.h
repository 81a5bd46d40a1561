// The drive namespace of the layer: the program speaks in "C:\dir\file",
// the host in "/dir/file". Every part of the layer that meets the host
// (files, sessions, the file dialog, dropped files, the command line) converts
// with these two functions. Layer-internal; not for the program's code.
#pragma once

#include <string>
#include <string_view>

#include "platform/bsedos.h"

namespace tw::dos {

// Drive form to an absolute host path. Accepts "X:\abs", "X:rel", "\abs" and
// "rel" (the last three resolved against the current drive and directories);
// '\' and '/' both separate; "." and ".." are folded (never above the drive's
// root). Errors: ERROR_NOT_READY for a drive without mapping,
// ERROR_INVALID_DRIVE for a character that names no drive; for a path
// relative to the current directory of the current drive while the host's
// working directory cannot be had (longer than the host's path limit),
// ERROR_FILENAME_EXCED_RANGE (never a stand-in such as "/").
APIRET DriveToHost(std::string_view path, std::string* host);

// Host path to drive form. A relative host path is first made absolute
// against the working directory. The drive whose root is the longest prefix
// wins; C: (the root) takes everything else. A relative path while the
// working directory cannot be had gives "", which names no file.
std::string HostToDrive(std::string_view host);

// False for a host path that drive form cannot hold: a '\' inside a host
// name would read as a separator there, so its drive form would name another
// file (a name like "..\..\x" even another directory). Where host paths come
// in (drops, the file dialog, the command line) such a path is refused.
inline bool HasDriveForm(std::string_view host) {
  return host.find('\\') == std::string_view::npos;
}

// Maps drive letter (A-Z, any case) onto a host directory; an empty root
// removes the mapping. C: always stays "/". False for a bad letter.
bool SetDriveRoot(char letter, const std::string& hostRoot);

// The value of a hexadecimal digit; -1 for any other character.
int HexValue(char c);

// A host path as a file URI: "/music/a b.mp3" is "file:///music/a%20b.mp3".
std::string HostToFileUri(std::string_view host);
// The host path of a local file URI ("file:///path" or
// "file://localhost/path", percent escapes decoded). False for another
// scheme (*notFile set), another host, a broken escape or a zero byte.
bool FileUriToHost(std::string_view uri, std::string* host, bool* notFile = nullptr);

// errno to the platform's error codes, for the calls that meet the host.
APIRET ErrnoToApiret(int err);

}  // namespace tw::dos
