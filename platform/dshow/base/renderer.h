// CBaseRenderer: a filter with one rendered input pin ("In") and no output,
// rendering each sample the moment it arrives (no clock wait, no drawing:
// DoRenderSample is the subclass's). It ends a stream: the first end of stream
// after the filter became active sends EC_COMPLETE at once when running, else
// at the next Run (CRenderedInputPin); it says so to the graph through
// IAMFilterMiscFlags (a renderer).
//
// Seeking: IMediaSeeking and IMediaPosition are served by a
// CRendererPosPassThru on the input pin, which remembers the end time of the
// latest rendered sample (plus the segment start given by NewSegment), so that
// in a graph without a clock the position is what this renderer received.
// Threads: samples and end of stream on the upstream streaming thread; the
// renderer's own lock (m_RendererLock) guards the render call against Stop.
#pragma once

#include "platform/dshow/base/filter.h"
#include "platform/dshow/base/pospass.h"

class CBaseRenderer;

class CRendererInputPin : public CRenderedInputPin {
 public:
  CRendererInputPin(CBaseRenderer* renderer, HRESULT* result, LPCWSTR pinName);

  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receiver) override;
  HRESULT Active() override;
  HRESULT Inactive() override;

 protected:
  CBaseRenderer* m_pRenderer;
};

class CBaseRenderer : public CBaseFilter, public IAMFilterMiscFlags {
 public:
  CBaseRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* result);
  ~CBaseRenderer() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  // IAMFilterMiscFlags
  ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;
  HRESULT Stop() override;

  // What a subclass supplies.
  virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
  virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;
  virtual HRESULT SetMediaType(const CMediaType*) { return S_OK; }
  virtual HRESULT BreakConnect() { return S_OK; }
  virtual HRESULT CompleteConnect(IPin*) { return S_OK; }
  virtual HRESULT OnStartStreaming() { return S_OK; }
  virtual HRESULT OnStopStreaming() { return S_OK; }
  virtual void OnReceiveFirstSample(IMediaSample*) {}

  // The streaming calls, from the input pin.
  virtual HRESULT Receive(IMediaSample* sample);
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();

  CRendererInputPin* InputPin();
  // Samples rendered since the last start.
  LONG RenderedCount() const { return m_cRendered.load(); }

 protected:
  friend class CRendererInputPin;
  // The pass-through, created on first use; null when out of memory.
  CRendererPosPassThru* Position();

  CCritSec m_InterfaceLock;  // the filter lock
  CCritSec m_RendererLock;   // held while a sample renders
  CRendererInputPin* m_pInputPin = nullptr;
  CRendererPosPassThru* m_pPosition = nullptr;
  std::atomic<LONG> m_cRendered{0};
  bool m_bStreaming = false;
};
