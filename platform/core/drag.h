// Drag information blocks for drops from other programs, made by the layer
// (the Qt part, or a test on the null backend) and read by the program with
// the Drg* calls. Layer-internal.
#pragma once

#include <string>
#include <vector>

#include "platform/pmdrg.h"
#include "platform/pmwin.h"

namespace tw::drag {

// One dragged file: its directory in drive form with the trailing backslash,
// and its name.
struct DragFile {
  std::string container;
  std::string source;
};

// The dragged files of host paths, in order (in drive form, split at the
// last backslash).
std::vector<DragFile> FilesFromHostPaths(const std::vector<std::string>& hostPaths);

// A new drag information with one item per file, dropped at the desktop
// point (x, y). It lives until DrgFreeDraginfo or Release, whichever is first.
PDRAGINFO Create(const std::vector<DragFile>& files, LONG x, LONG y);
void Release(PDRAGINFO pdinfo);
// Blocks alive now (for tests: nothing may be left after a drop).
size_t LiveCount();

// The messages of a drag over hwnd, each with a drag information of its own
// that is freed after the message when the window did not free it.
// DragOver: true when hwnd answered DM_DRAGOVER with DOR_DROP.
bool DragOver(HWND hwnd, const std::vector<DragFile>& files, POINTL ptlDesktop);
void DragLeave(HWND hwnd, const std::vector<DragFile>& files, POINTL ptlDesktop);
void Drop(HWND hwnd, const std::vector<DragFile>& files, POINTL ptlDesktop);

}  // namespace tw::drag
