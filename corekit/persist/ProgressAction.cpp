/*
 * Supplies the defaults for a job without a child and derives the detail line from GetChildAction,
 * so a subclass that overrides that one method gets its child's text and progress as well.
 */
#include "corekit/persist/ProgressAction.h"

#include "corekit/persist/StringBuffer.h"

CProgressAction::~CProgressAction() = default;

char* CProgressAction::GetText() { return UStringBuffer::Reserve(1); }

double CProgressAction::GetProgress() { return 0; }

CProgressAction* CProgressAction::GetChildAction() { return nullptr; }

char* CProgressAction::GetDetailText() {
  CProgressAction* child = GetChildAction();
  return child ? child->GetText() : nullptr;
}

double CProgressAction::GetDetailProgress() {
  CProgressAction* child = GetChildAction();
  return child ? child->GetProgress() : 0;
}

bool CProgressAction::HasDetail() { return GetChildAction() != nullptr; }

char* CProgressAction::GetDetail(double& progress) {
  // Both calls are virtual, so overridden detail methods take effect here too.
  progress = GetDetailProgress();
  return GetDetailText();
}
