// A progress source that also knows how long the job has run and how long it
// will still take, from the tick count and the part done.
#pragma once

#include "corekit/persist/ProgressAction.h"
#include "platform/win32/types.h"

class CWindowsProgressAction : public CProgressAction {
 public:
  CWindowsProgressAction();
  ~CWindowsProgressAction() override;

  // The times count from here.
  virtual void StartProgress();
  // Whole seconds since StartProgress; a wrap of the tick counter is harmless.
  virtual double GetPassedTime();
  // Whole seconds still to go at the present rate, 0 while nothing is done.
  virtual double GetEstimateTime();
  // The same two of the child action, 0 without one.
  virtual double GetDetailPassedTime();
  virtual double GetDetailEstimateTime();

 protected:
  DWORD mStart;
  DWORD mLastEstimate;
  char mText[128];

 private:
  CWindowsProgressAction* GetWindowsChild();
};
