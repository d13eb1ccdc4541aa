// Between a graph and the user interface: CDirectShowInterface mirrors a
// graph's state through virtual hooks and a seek-bar timer, and
// CGraphMonitor tells when a running conversion's position has stood still
// longer than its time-out. Both run on the user-interface thread.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "uikit/threads/Timer.h"

class CDirectShowGraph;

class CDirectShowInterface : public CListener {
 public:
  CDirectShowInterface();
  CDirectShowInterface(const CDirectShowInterface& other);
  CDirectShowInterface& operator=(const CDirectShowInterface& other);
  ~CDirectShowInterface() override;

  void SetGraph(CDirectShowGraph* graph);
  CDirectShowGraph* GetGraph() const { return mGraph; }
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  // Ticks every 10 ms while on.
  virtual void EnableSeeker(bool enable);
  virtual void ReflectState();
  virtual void ReflectSeeker() {}
  bool IsSeekerEnabled() const { return mSeekTimer.IsActive(); }

 private:
  CDirectShowGraph* mGraph = nullptr;
  CTimer mSeekTimer;
};

class CGraphMonitor : public CListener {
 public:
  CGraphMonitor() { Reset(); }
  CGraphMonitor(const CGraphMonitor& other) = default;
  CGraphMonitor& operator=(const CGraphMonitor& other) = default;

  void Reset();
  void SetTimeOut(DWORD seconds) { mTimeOut = seconds; }
  DWORD GetTimeOut() const { return mTimeOut; }
  void SetDuration(double seconds);
  // False when the position has not changed for more than the time-out.
  bool SetPosition(double seconds);

 private:
  DWORD mTimeOut;
  double mDuration;
  double mLastPosition;
  bool mFirst;
  DWORD mLastChange;
};
