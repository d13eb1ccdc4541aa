#include "platform/mfc/CmdUI.h"

BOOL CCmdUI::DoUpdate(CCmdTarget* target) {
  if (target == nullptr) return FALSE;
  return target->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
}
