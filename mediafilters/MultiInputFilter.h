// CMultiInputFilter with CMultiInputPin: a filter with several input pins and
// no output that tells the graph the stream is complete (EC_COMPLETE) once
// every connected input has ended.
//
// A pin's end of stream counts once in its life. One that arrives while the
// filter is paused is kept and reported when the filter next runs, so a graph
// started after its inputs ended still completes. PinFinished runs on the
// inputs' streaming threads (and in Run) under the filter's own list lock.
#pragma once

#include <vector>

#include "platform/dshow/base/streams.h"

namespace mediafilters {

class CMultiInputPin;

class CMultiInputFilter : public CBaseFilter {
 public:
  CMultiInputFilter(const char* name, IUnknown* outer, CCritSec* filterLock, REFCLSID clsid);
  CMultiInputFilter(const char* name, IUnknown* outer, CCritSec* filterLock, REFCLSID clsid, HRESULT* result);

  // Adds the pin to the finished ones; when all connected inputs have
  // finished, sends EC_COMPLETE and starts the list again.
  void PinFinished(CMultiInputPin* pin);
  HRESULT Run(REFERENCE_TIME start) override;

 private:
  CCritSec m_listLock;
  std::vector<CMultiInputPin*> m_finished;
};

class CMultiInputPin : public CBaseInputPin {
 public:
  CMultiInputPin(const char* objectName, CMultiInputFilter* filter, CCritSec* lock, HRESULT* result, LPCWSTR pinName);
  HRESULT EndOfStream() override;
  // Tells the filter that this pin has finished, once.
  void ReportFinished();
  bool EndOfStreamSeen() const { return m_seen; }
  bool Reported() const { return m_reported; }

 private:
  CMultiInputFilter* m_multi;
  std::atomic<bool> m_seen{false};
  std::atomic<bool> m_reported{false};
};

}  // namespace mediafilters
