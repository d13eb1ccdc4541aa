/*
 * Keeps a user-interface object in step with a graph by turning the graph's messages and the
 * timer's ticks into calls of virtual hooks, and separately watches a conversion for a position
 * that stands still. ListenToMessage receives both kinds of message; the watcher works only from
 * the positions passed to it.
 */
#include "graphengine/graph/GraphMonitor.h"

#include "graphengine/graph/DirectShowGraph.h"
#include "platform/win32/ticks.h"

CDirectShowInterface::CDirectShowInterface() { mSeekTimer.AddListener(this); }

CDirectShowInterface::CDirectShowInterface(const CDirectShowInterface& other)
    : CListener(other), mGraph(other.mGraph), mSeekTimer(other.mSeekTimer) {
  mSeekTimer.AddListener(this);
}

CDirectShowInterface& CDirectShowInterface::operator=(const CDirectShowInterface& other) {
  if (this != &other) mGraph = other.mGraph;
  return *this;
}

CDirectShowInterface::~CDirectShowInterface() { mSeekTimer.Deactivate(); }

void CDirectShowInterface::SetGraph(CDirectShowGraph* graph) {
  // Setting the same graph again must not add this listener a second time.
  if (graph == mGraph) return;
  if (mGraph) mGraph->RemoveListener(this);
  mGraph = graph;
  if (mGraph) mGraph->AddListener(this);
  ReflectState();
}

void CDirectShowInterface::EnableSeeker(bool enable) {
  if (enable)
    mSeekTimer.Activate(10);
  else
    mSeekTimer.Deactivate();
}

void CDirectShowInterface::ReflectState() { EnableSeeker(mGraph != nullptr); }

bool CDirectShowInterface::ListenToMessage(LONG message, const void* p, const void* q) {
  switch (message) {
    case kGraphSeekerConnected:
      EnableSeeker(true);
      return true;
    case kGraphSeekerReleasing:
      EnableSeeker(false);
      return true;
    case kGraphStateChanged:
      ReflectState();
      return true;
    case kTimerTickMessage:
      ReflectSeeker();
      return true;
    case kGraphComplete:
      return true;
    case kBroadcasterDyingMessage:
      // The dying graph is forgotten, so a later SetGraph does not call RemoveListener on it; the
      // base class still gets the message.
      if (p == mGraph) mGraph = nullptr;
      break;
  }
  return CListener::ListenToMessage(message, p, q);
}

void CGraphMonitor::Reset() {
  mTimeOut = 30;
  mDuration = 0;
  mLastPosition = 0;
  mFirst = true;
  mLastChange = 0;
}

void CGraphMonitor::SetDuration(double seconds) {
  mDuration = seconds;
  mFirst = true;
}

bool CGraphMonitor::SetPosition(double seconds) {
  DWORD now = timeGetTime();
  if (mFirst || seconds != mLastPosition) {
    mFirst = false;
    mLastPosition = seconds;
    mLastChange = now;
    return true;
  }
  // Unsigned difference of the 32-bit counts: safe across a wrap.
  DWORD elapsed = now - mLastChange;
  // Taking the smaller difference keeps a clock read slightly early harmless: with now 100 below
  // mLastChange, elapsed is 4294967196 and back is 100.
  DWORD back = mLastChange - now;
  if (back < elapsed) elapsed = back;
  // With a time-out of 30, a standstill of 30000 ms still passes and 30001 ms does not.
  return elapsed <= mTimeOut * 1000u;
}
