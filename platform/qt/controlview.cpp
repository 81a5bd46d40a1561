// What the toolkit-free dialogs and controls tell the toolkit. So far the
// frames of dialogs take their template's FCF_* flags here; showing the
// standard controls' state and popup menus belongs in this view as well.
#include "../core/controls.h"
#include "qtinternal.h"

namespace tw::qt {
namespace {

class QtControlView : public core::ControlView {
 public:
  void dialogCreated(HWND hwndDlg, ULONG flFrame) override { SetFrameFlags(hwndDlg, flFrame); }
};

}  // namespace

void InstallControlView() {
  static QtControlView view;
  core::SetControlView(&view);
}

}  // namespace tw::qt
