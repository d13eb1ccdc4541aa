/*
 * Wraps work in a wait cursor and reports a loop's failed items.
 */
#include "studioui/runtime/ItemLoop.h"

#include "platform/mfc/Dialogs.h"
#include "uikit/app/DesktopPicking.h"

bool UnderWaitCursor(const std::function<bool()>& work) {
  StWaitCursor wait;
  return work();
}

void CConvertingLoopParts::ShowFailures(const CString& summary) {
  if (mFailed.GetItemCount() > 0) AfxMessageBox(summary, MB_OK);
  // Emptied, so a repeated call shows no box.
  mFailed.RemoveAll();
}
