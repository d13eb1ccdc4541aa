// The tees: one input, every sample handed by reference (the same sample,
// read-only) to each connected output, on the upstream streaming thread.
// Outputs connect only after the input and offer the input's type.
//
// Smart Tee: pins "Input", "Capture" and "Preview"; the preview gets a copy
// of each sample without its times (in buffers of its own), so that a
// renderer shows it at once; a preview without a free buffer misses a sample.
// The "Capture" pin answers IAMStreamControl (what it passes on, by time).
// Infinite Pin Tee: "Input" and "Output1"; whenever every output is
// connected a new one ("Output2", ...) is added.
#pragma once

#include <memory>
#include <vector>

#include "platform/codecs/filters/StreamControl.h"
#include "platform/dshow/base/filter.h"
#include "platform/dshow/controls.h"
#include "platform/dshow/guids.h"

namespace codecs {

class CTee;

class CTeeInputPin final : public CBaseInputPin {
 public:
  CTeeInputPin(CTee* filter, CCritSec* lock, HRESULT* result);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT BreakConnect() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  CTee* m_tee;
};

class CTeeOutputPin final : public CBaseOutputPin, public IAMStreamControl {
 public:
  CTeeOutputPin(CTee* filter, CCritSec* lock, HRESULT* result, LPCWSTR name, bool timeless);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT StartAt(const REFERENCE_TIME* start, DWORD cookie) override;
  HRESULT StopAt(const REFERENCE_TIME* stop, BOOL sendExtra, DWORD cookie) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CompleteConnect(IPin* receiver) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  bool Timeless() const { return m_timeless; }
  void SetControlled() { m_controlled = true; }
  bool Controlled() const { return m_controlled; }
  CStreamGate& Gate() { return m_gate; }

 private:
  CTee* m_tee;
  bool m_timeless;
  bool m_controlled = false;
  CStreamGate m_gate;
};

class CTee final : public CBaseFilter {
 public:
  CTee(IUnknown* outer, HRESULT* result, REFCLSID clsid);
  static CUnknown* CreateSmart(IUnknown* outer, HRESULT* result);
  static CUnknown* CreateInfinite(IUnknown* outer, HRESULT* result);

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;

 private:
  friend class CTeeInputPin;
  friend class CTeeOutputPin;
  void AddOutput();
  CCritSec m_lock;
  CTeeInputPin m_input;
  std::vector<std::unique_ptr<CTeeOutputPin>> m_outputs;
  bool m_infinite;
};

}  // namespace codecs
