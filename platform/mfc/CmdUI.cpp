#include "platform/mfc/CmdUI.h"

BOOL CCmdUI::DoUpdate(CCmdTarget* target) {
  if (target == nullptr) return FALSE;
  return target->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
}

void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (target == nullptr) return;
  for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
    const int id = child->GetDlgCtrlID();
    if (id <= 0 || id == 0xFFFF) continue;
    CCmdUI state(static_cast<UINT>(id));
    state.Enable(child->IsWindowEnabled());
    if (state.DoUpdate(target))
      child->EnableWindow(state.IsEnabled() ? TRUE : FALSE);
    else if (disableIfNoHandler)
      child->EnableWindow(FALSE);
  }
}
