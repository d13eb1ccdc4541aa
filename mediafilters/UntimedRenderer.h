// Untimed Renderer: ends a stream without a clock, taking every sample the
// moment it arrives; its input pin "Input" counts the samples and keeps the
// pass time (IPassTime, ISampleCount, IBlockSample, answered by the filter
// too). Behind a multiplexer that writes its headers through the downstream
// byte stream, the renderer's pin answers IStream and discards those writes
// too (TakesByteStream; the File Writer does not). Subclasses (the File
// Writer) get four hooks.
//
// Receive runs on the upstream streaming thread; the count, the pass time and
// the block flag are atomics read by the graph layer's thread. The filter lock
// guards QueryInterface and the subclass's state test.
#pragma once

#include <atomic>
#include <mutex>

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
  // The byte stream of a multiplexer: writes are counted and dropped.
  class Discard final : public CForwardingInterface<IStream> {
   public:
    explicit Discard(CNilRenderedInputPin* pin) : CForwardingInterface(pin->GetOwner()) {}
    HRESULT Read(void*, ULONG, ULONG* read) override;
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
    HRESULT SetSize(ULARGE_INTEGER size) override;
    HRESULT Commit(DWORD) override { return S_OK; }

   private:
    std::mutex m_lock;
    ULONGLONG m_position = 0;
    ULONGLONG m_size = 0;
  };
  CUntimedRendererFilter* m_owner;
  CPassTimeHolder m_passTime;
  std::atomic<ULONG> m_count{0};
  std::atomic<bool> m_block{false};
  Counter m_counter;
  Blocker m_blocker;
  Discard m_discard;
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
  // Whether the pin answers IStream (a sink that drops a multiplexer's writes).
  virtual bool TakesByteStream() const { return true; }

 protected:
  CCritSec m_lock;

 private:
  CNilRenderedInputPin m_pin;
  IUnknown* m_position = nullptr;
};

}  // namespace mediafilters
