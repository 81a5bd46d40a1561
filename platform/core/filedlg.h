// What WinFileDlg asks of whoever shows the dialog: the Qt part of the layer,
// or a test that answers in its place. Layer-internal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/pmstddlg.h"

namespace tw {

struct FileDialogRequest {
  HWND hwndParent = 0;
  HWND hwndOwner = 0;
  ULONG fl = 0;                       // FDS_*
  std::string title;                  // "" for the dialog's own
  std::string okButton;               // "" for the dialog's own
  std::string directory;              // drive form, with its trailing backslash
  std::vector<std::string> patterns;  // "*.MP3" ..., matched in any case; empty: all
  std::string fileName;               // the name offered at first ("" for none)
};

struct FileDialogAnswer {
  bool fOk = false;                // ended with OK
  std::vector<std::string> files;  // drive form, in the order chosen
};

// The toolkit part registers how to show the dialog (on the GUI thread); it
// returns false when it cannot show one.
using FileDialogShower = bool (*)(const FileDialogRequest&, FileDialogAnswer*);
void setFileDialogShower(FileDialogShower shower);

// Test seam: answers every file dialog without showing it, on any backend.
// Reset with an empty function.
using FileDialogAnswerer = std::function<FileDialogAnswer(const FileDialogRequest&)>;
void setFileDialogAnswerer(FileDialogAnswerer answerer);

}  // namespace tw
