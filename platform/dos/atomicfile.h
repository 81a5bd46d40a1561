// Whole-file replacement on the host: the new content goes to a hidden
// temporary file beside the target, is synced and renamed over it, so a crash
// or a full disk leaves the old or the new file, never half of one. Used by
// the profile store and by twfopen's "w" streams. Layer-internal.
#pragma once

#include <string>
#include <string_view>

namespace tw::dos {

// The file a write to path really replaces: symbolic links are followed to
// their end, also a dangling one (its target is the file to create), so a
// file kept elsewhere through a link stays there and the link stays a link.
// Relative link targets count from the link's directory.
std::string ResolveWriteTarget(const std::string& path);

// One replacement under way. Begin refuses (false, errno set) an existing
// target that is not a regular file or that the caller may not write; it
// first removes temporary files of this target left by writers that no
// longer run. Commit syncs, renames and syncs the directory; on any failure
// (also of an earlier Write) the temporary file is removed, the target is
// left as it was and Commit gives false with errno set. Destroying an
// uncommitted replacement abandons it.
class Replacement {
 public:
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement() { Abandon(); }

  bool Begin(const std::string& path);
  bool Write(std::string_view data);
  bool Commit();
  void Abandon();
  // The temporary file's descriptor (for reading back a "w+" stream).
  int fd() const { return fd_; }

 private:
  std::string target_, dir_, tmp_;
  int fd_ = -1;
  int errno_ = 0;  // the first write error, kept for Commit
};

// Test hook: writes of every replacement fail with ENOSPC (as on a full
// disk) once cb bytes have been written to the temporary file; a negative
// cb switches it off.
void SetReplaceFaultForTest(long cb);

}  // namespace tw::dos
