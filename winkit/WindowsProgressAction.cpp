/*
 * Derives elapsed and remaining seconds from the tick count and the part done, and passes the
 * detail queries to the child action.
 */
#include "winkit/WindowsProgressAction.h"

#include "platform/win32/ticks.h"

CWindowsProgressAction::CWindowsProgressAction() : mStart(0), mLastEstimate(0), mText{} {}
CWindowsProgressAction::~CWindowsProgressAction() = default;

void CWindowsProgressAction::StartProgress() {
  mStart = mLastEstimate = GetTickCount();
  mText[0] = '\0';
}

double CWindowsProgressAction::GetPassedTime() {
  // Unsigned subtraction carries over one wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
  DWORD elapsed = GetTickCount() - mStart;
  return static_cast<double>(elapsed / 1000);
}

double CWindowsProgressAction::GetEstimateTime() {
  mLastEstimate = GetTickCount();
  double elapsed = static_cast<double>((mLastEstimate - mStart) / 1000);
  double progress = GetProgress();
  if (progress == 0) return 0;
  // A quarter done after 30 seconds gives 0.75 × 30 / 0.25 = 90; the 0.5 rounds.
  return static_cast<double>(static_cast<long long>((1 - progress) * elapsed / progress + 0.5));
}

CWindowsProgressAction* CWindowsProgressAction::GetWindowsChild() {
  // Null without a child and also for a child of another class, so both detail times are then 0.
  return dynamic_cast<CWindowsProgressAction*>(GetChildAction());
}

double CWindowsProgressAction::GetDetailPassedTime() {
  CWindowsProgressAction* child = GetWindowsChild();
  return child != nullptr ? child->GetPassedTime() : 0;
}

double CWindowsProgressAction::GetDetailEstimateTime() {
  CWindowsProgressAction* child = GetWindowsChild();
  return child != nullptr ? child->GetEstimateTime() : 0;
}
