/*
 * Turns the ends of stream of several inputs into one completion event. EndOfStream marks its pin,
 * and either it or Run passes the mark through ReportFinished to PinFinished, which weighs the
 * finished pins against the inputs connected at that moment.
 */
#include "mediafilters/MultiInputFilter.h"

#include <algorithm>

namespace mediafilters {

CMultiInputFilter::CMultiInputFilter(const char* name, IUnknown* outer, CCritSec* filterLock, REFCLSID clsid)
    : CBaseFilter(name, outer, filterLock, clsid) {}

CMultiInputFilter::CMultiInputFilter(const char* name, IUnknown* outer, CCritSec* filterLock, REFCLSID clsid,
                                     HRESULT* result)
    : CBaseFilter(name, outer, filterLock, clsid, result) {}

void CMultiInputFilter::PinFinished(CMultiInputPin* pin) {
  CAutoLock lock(&m_listLock);
  if (std::find(m_finished.begin(), m_finished.end(), pin) == m_finished.end()) m_finished.push_back(pin);
  // Counted afresh at each report: with three inputs connected, the first two reports compare 1
  // and 2 with 3, and the third sends the event.
  size_t connected = 0;
  for (int i = 0; i < GetPinCount(); ++i) {
    CBasePin* p = GetPin(i);
    PIN_DIRECTION d;
    if (p && p->QueryDirection(&d) == S_OK && d == PINDIR_INPUT && p->IsConnected()) ++connected;
  }
  if (m_finished.size() == connected) {
    NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
    m_finished.clear();
  }
}

HRESULT CMultiInputFilter::Run(REFERENCE_TIME start) {
  HRESULT hr = CBaseFilter::Run(start);
  if (FAILED(hr)) return hr;
  // Ends of stream that came while the filter was paused count now.
  for (int i = 0; i < GetPinCount(); ++i)
    if (auto* pin = dynamic_cast<CMultiInputPin*>(GetPin(i)); pin && pin->EndOfStreamSeen()) pin->ReportFinished();
  return hr;
}

CMultiInputPin::CMultiInputPin(const char* objectName, CMultiInputFilter* filter, CCritSec* lock, HRESULT* result,
                               LPCWSTR pinName)
    : CBaseInputPin(objectName, filter, lock, result, pinName), m_multi(filter) {}

HRESULT CMultiInputPin::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  if (m_seen.exchange(true)) return S_OK;
  // m_seen is set before the state is read, while Run changes the state before reading m_seen, so
  // an end of stream that arrives during the change is still reported; m_reported drops a second
  // report.
  if (m_multi->State() == State_Running) ReportFinished();
  return S_OK;
}

void CMultiInputPin::ReportFinished() {
  if (m_reported.exchange(true)) return;
  m_multi->PinFinished(this);
}

}  // namespace mediafilters
