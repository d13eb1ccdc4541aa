// The common controls: list with header, tree, tab, tooltip, image list.
#include "platform/mfc/WndInternal.h"

namespace mfc_internal {

wxWindow* CreateMoreControls(const std::string&, const CREATESTRUCT&, UINT, wxWindow*, CWnd**) { return nullptr; }
void BindMoreControlEvents(WindowSlot*) {}
bool MoreControlDefault(WindowSlot*, UINT, WPARAM, LPARAM, LRESULT*) { return false; }

}  // namespace mfc_internal
