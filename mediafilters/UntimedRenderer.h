// Untimed Renderer: ends a stream without a clock, taking every sample the
// moment it arrives; its input pin "Input" counts the samples and keeps the
// pass time (IPassTime, ISampleCount, IBlockSample, answered by the filter
// too). Subclasses (the File Writer) get four hooks.
//
// Receive runs on the upstream streaming thread; the count, the pass time and
// the block flag are atomics read by the graph layer's thread. The filter lock
// guards QueryInterface and the subclass's state test.
#pragma once

#include <atomic>

#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/streams.h"

namespace mediafilters {

class CUntimedRendererFilter;

class CNilRenderedInputPin final : public CRenderedInputPin {
 public:
  CNilRenderedInputPin(CUntimedRendererFilter* filter, CCritSec* lock, HRESULT* result);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int, CMediaType*) override { return VFW_S_NO_MORE_ITEMS; }
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT BreakConnect() override;
  HRESULT Receive(IMediaSample* sample) override;

  double PassTime() const { return m_passTime.Get(); }
  ULONG SampleCount() const { return m_count.load(); }

 private:
  class Counter final : public CForwardingInterface<ISampleCount> {
   public:
    explicit Counter(CNilRenderedInputPin* pin) : CForwardingInterface(pin->GetOwner()), m_pin(pin) {}
    HRESULT ResetSampleCount() override;
    HRESULT GetSampleCount(ULONG* count) override;

   private:
    CNilRenderedInputPin* m_pin;
  };
  class Blocker final : public CForwardingInterface<IBlockSample> {
   public:
    explicit Blocker(CNilRenderedInputPin* pin) : CForwardingInterface(pin->GetOwner()), m_pin(pin) {}
    HRESULT SetBlockSample(bool block) override;
    HRESULT GetBlockSample(bool* block) override;

   private:
    CNilRenderedInputPin* m_pin;
  };
  CUntimedRendererFilter* m_owner;
  CPassTimeHolder m_passTime;
  std::atomic<ULONG> m_count{0};
  std::atomic<bool> m_block{false};
  Counter m_counter;
  Blocker m_blocker;
};

class CUntimedRendererFilter : public CBaseFilter {
 public:
  CUntimedRendererFilter(IUnknown* outer, HRESULT* result);
  CUntimedRendererFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result);
  ~CUntimedRendererFilter() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }

  // The hooks, all S_OK here.
  virtual HRESULT CheckInput(const CMediaType*) { return S_OK; }
  virtual HRESULT NoteInputType(const CMediaType*) { return S_OK; }
  virtual HRESULT NoteDisconnect() { return S_OK; }
  virtual HRESULT TakeSample(IMediaSample*) { return S_OK; }

 protected:
  CCritSec m_lock;

 private:
  CNilRenderedInputPin m_pin;
  IUnknown* m_position = nullptr;
};

}  // namespace mediafilters
