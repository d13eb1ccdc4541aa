/*
 * Spreads one input stream over several output pins, on whichever thread calls the input.
 * Connecting comes first: outputs check themselves against the connected input and take its exact
 * type, and a completed connection may lengthen the list through AddOutput. After that samples,
 * end of stream, flushes and new segments walk m_outputs in list order, leaving out unconnected
 * pins. When the input is disconnected it takes the outputs with it.
 */
#include "platform/codecs/filters/Tee.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace codecs {

// ---- Input ---------------------------------------------------------------

CTeeInputPin::CTeeInputPin(CTee* filter, CCritSec* lock, HRESULT* result)
    : CBaseInputPin("Tee input", filter, lock, result, u"Input"), m_tee(filter) {}

HRESULT CTeeInputPin::CheckMediaType(const CMediaType* type) { return type ? S_OK : E_POINTER; }

// The outputs carry the input's type, so none may stay connected once it goes. Disconnect clears
// one side of a connection, hence the calls on both the peer and the output.
HRESULT CTeeInputPin::BreakConnect() {
  for (auto& out : m_tee->m_outputs)
    if (IPin* peer = out->GetConnected()) {
      peer->Disconnect();
      out->Disconnect();
    }
  return CBaseInputPin::BreakConnect();
}

// A base class result other than S_OK, S_FALSE included, goes back before an output sees the
// sample. Later failures of single outputs are not reported upstream.
HRESULT CTeeInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  for (auto& out : m_tee->m_outputs) {
    if (!out->IsConnected()) continue;
    if (out->Timeless()) {
      // The same sample without its times would change it for the other
      // outputs: the preview gets a copy of the times-free sample data.
      IMediaSample* copy = nullptr;
      if (FAILED(out->GetDeliveryBuffer(&copy, nullptr, nullptr, AM_GBF_NOWAIT))) continue;  // busy: missed
      BYTE *from = nullptr, *to = nullptr;
      sample->GetPointer(&from);
      copy->GetPointer(&to);
      // The smaller of data length and buffer size bounds the copy, so a sample larger than the
      // preview's buffer is cut short instead of written past its end.
      const LONG n = std::min(sample->GetActualDataLength(), copy->GetSize());
      std::memcpy(to, from, static_cast<size_t>(n));
      copy->SetActualDataLength(n);
      copy->SetTime(nullptr, nullptr);
      copy->SetSyncPoint(sample->IsSyncPoint() == S_OK);
      out->Deliver(copy);
      // Drops this method's own reference; kept, it would stop the buffer from returning to the
      // preview's allocator.
      copy->Release();
    } else if (!out->Controlled() || out->Gate().Pass(sample, m_tee, out.get())) {
      out->Deliver(sample);  // an output that refuses does not stop the others
    }
  }
  return S_OK;
}

HRESULT CTeeInputPin::EndOfStream() {
  for (auto& out : m_tee->m_outputs)
    if (out->IsConnected()) out->DeliverEndOfStream();
  return S_OK;
}

HRESULT CTeeInputPin::BeginFlush() {
  // The input turns to flushing before the outputs are told, so new samples are refused first;
  // EndFlush runs the other way round and reopens the input last.
  CBaseInputPin::BeginFlush();
  for (auto& out : m_tee->m_outputs)
    if (out->IsConnected()) out->DeliverBeginFlush();
  return S_OK;
}

HRESULT CTeeInputPin::EndFlush() {
  for (auto& out : m_tee->m_outputs)
    if (out->IsConnected()) out->DeliverEndFlush();
  return CBaseInputPin::EndFlush();
}

HRESULT CTeeInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  for (auto& out : m_tee->m_outputs)
    if (out->IsConnected()) out->DeliverNewSegment(start, stop, rate);
  return S_OK;
}

// ---- Outputs -------------------------------------------------------------

CTeeOutputPin::CTeeOutputPin(CTee* filter, CCritSec* lock, HRESULT* result, LPCWSTR name, bool timeless)
    : CBaseOutputPin("Tee output", filter, lock, result, name), m_tee(filter), m_timeless(timeless) {}

HRESULT CTeeOutputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IAMStreamControl && m_controlled) return GetInterface(static_cast<IAMStreamControl*>(this), object);
  return CBaseOutputPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CTeeOutputPin::StartAt(const REFERENCE_TIME* start, DWORD cookie) { return m_gate.StartAt(start, cookie); }
HRESULT CTeeOutputPin::StopAt(const REFERENCE_TIME* stop, BOOL sendExtra, DWORD cookie) {
  return m_gate.StopAt(stop, sendExtra, cookie);
}

HRESULT CTeeOutputPin::CheckConnect(IPin* pin) {
  if (!m_tee->m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTeeOutputPin::CheckMediaType(const CMediaType* type) {
  return type && *type == m_tee->m_input.CurrentMediaType() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTeeOutputPin::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (!m_tee->m_input.IsConnected()) return E_UNEXPECTED;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  return type->Set(m_tee->m_input.CurrentMediaType());
}

HRESULT CTeeOutputPin::CompleteConnect(IPin* receiver) {
  HRESULT hr = CBaseOutputPin::CompleteConnect(receiver);
  // The list can grow during a pin's own call because it holds pointers: this pin stays at its
  // address when the vector reallocates.
  if (SUCCEEDED(hr) && m_tee->m_infinite) m_tee->AddOutput();
  return hr;
}

HRESULT CTeeOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  // Outputs hand the input's samples on; only the preview copies into its own.
  ALLOCATOR_PROPERTIES want = *request;
  want.cBuffers = std::max<LONG>(want.cBuffers, m_timeless ? 2 : 1);
  IMemAllocator* upstream = m_tee->m_input.PeekAllocator();
  ALLOCATOR_PROPERTIES in{};
  // A preview buffer should hold a whole upstream sample. With 3110400 bytes upstream it gets at
  // least 3110400; with 614400, or no upstream answer, the next step raises a smaller request to
  // 1048576.
  if (m_timeless && upstream && SUCCEEDED(upstream->GetProperties(&in)))
    want.cbBuffer = std::max(want.cbBuffer, in.cbBuffer);
  want.cbBuffer = std::max<LONG>(want.cbBuffer, m_timeless ? 1 << 20 : 1);
  want.cbAlign = std::max<LONG>(want.cbAlign, 1);
  return dshow::base::RequestBuffers(allocator, want);
}

// ---- The filter ----------------------------------------------------------

CTee::CTee(IUnknown* outer, HRESULT* result, REFCLSID clsid)
    : CBaseFilter(clsid == CLSID_SmartTee ? "Smart Tee" : "Infinite Pin Tee", outer, &m_lock, clsid, result),
      m_input(this, &m_lock, result),
      m_infinite(clsid != CLSID_SmartTee) {
  HRESULT hr = S_OK;
  if (m_infinite) {
    AddOutput();
  } else {
    m_outputs.push_back(std::make_unique<CTeeOutputPin>(this, &m_lock, &hr, u"Capture", false));
    m_outputs.back()->SetControlled();
    m_outputs.push_back(std::make_unique<CTeeOutputPin>(this, &m_lock, &hr, u"Preview", true));
  }
  // A failed pin overrides the result, while success leaves an error reported by the base class in
  // place.
  if (FAILED(hr) && result) *result = hr;
}

CUnknown* CTee::CreateSmart(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CTee(outer, result, CLSID_SmartTee);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CUnknown* CTee::CreateInfinite(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CTee(outer, result, CLSID_InfTee);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

int CTee::GetPinCount() { return 1 + static_cast<int>(m_outputs.size()); }

// Number 0 is the input and n is entry n - 1 of the outputs, so 1 gives the first output; numbers
// outside the range give null.
CBasePin* CTee::GetPin(int n) {
  if (n == 0) return &m_input;
  if (n > 0 && n <= static_cast<int>(m_outputs.size())) return m_outputs[static_cast<size_t>(n - 1)].get();
  return nullptr;
}

// With three outputs all connected the next one is named Output4. Disconnecting removes no output,
// so the numbers stay unique. The constructor calls this with an empty list and gets Output1.
void CTee::AddOutput() {
  for (auto& out : m_outputs)
    if (!out->IsConnected()) return;  // a free one is there
  std::u16string name = u"Output";
  for (char c : std::to_string(m_outputs.size() + 1)) name += static_cast<char16_t>(c);
  HRESULT hr = S_OK;
  m_outputs.push_back(std::make_unique<CTeeOutputPin>(this, &m_lock, &hr, name.c_str(), false));
  if (FAILED(hr)) m_outputs.pop_back();
  IncrementPinVersion();
}

}  // namespace codecs
