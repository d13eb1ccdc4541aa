// CTransformFilter: one input "XForm In", one output "XForm Out"; each sample
// is transformed into a new buffer from the output allocator.
//
// The subclass says which input types it takes (CheckInputType), which output
// types go with an input type (CheckTransform, GetMediaType), how large the
// output buffers are (DecideBufferSize: ask with dshow::base::RequestBuffers,
// which checks the grant) and what a sample becomes (Transform: S_OK delivers
// the output sample, S_FALSE drops it, an error ends the stream).
//
// Threads and locks: Receive, EndOfStream and NewSegment run on the upstream
// streaming thread under m_csReceive; state changes take m_csFilter (the filter
// lock) and, to stop, m_csReceive too, after the input refuses new samples, so
// StopStreaming never runs while a sample is transformed. Flushes pass
// downstream at once. When the input is connected again with a type that the
// connected output cannot follow, the output is reconnected (through the graph)
// so that it is offered the new types.
#pragma once

#include <new>

#include "platform/dshow/base/filter.h"

class CTransformFilter;

class CTransformInputPin : public CBaseInputPin {
 public:
  CTransformInputPin(const char* objectName, CTransformFilter* filter, HRESULT* result, LPCWSTR pinName);

  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receiver) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 protected:
  CTransformFilter* m_pTransformFilter;
};

class CTransformOutputPin : public CBaseOutputPin {
 public:
  CTransformOutputPin(const char* objectName, CTransformFilter* filter, HRESULT* result, LPCWSTR pinName);
  ~CTransformOutputPin() override;

  DECLARE_IUNKNOWN
  // IMediaSeeking and IMediaPosition go upstream through a pass-through.
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receiver) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

 protected:
  CTransformFilter* m_pTransformFilter;
  IUnknown* m_pPosition = nullptr;
};

class CTransformFilter : public CBaseFilter {
 public:
  CTransformFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result = nullptr);
  ~CTransformFilter() override;

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT Stop() override;
  HRESULT Pause() override;

  // What a subclass decides.
  virtual HRESULT Transform(IMediaSample* in, IMediaSample* out);
  virtual HRESULT CheckInputType(const CMediaType* in) = 0;
  virtual HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) = 0;
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
  virtual HRESULT GetMediaType(int position, CMediaType* type) = 0;
  virtual HRESULT StartStreaming();
  virtual HRESULT StopStreaming();
  virtual HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type);
  virtual HRESULT CheckConnect(PIN_DIRECTION direction, IPin* pin);
  virtual HRESULT BreakConnect(PIN_DIRECTION direction);
  virtual HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* receiver);

  // The streaming calls, from the input pin.
  virtual HRESULT Receive(IMediaSample* sample);
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  // Creates the pins if need be (CreatePins); false when out of memory.
  bool EnsurePins();
  // Makes m_pInput and m_pOutput: "XForm In" and "XForm Out" here.
  virtual bool CreatePins();
  CTransformInputPin* InputPin() { return m_pInput; }
  CTransformOutputPin* OutputPin() { return m_pOutput; }

 protected:
  // An output sample with the input sample's times and flags (and its size as
  // the actual length); null on failure, with the reason in *result.
  virtual IMediaSample* InitializeOutputSample(IMediaSample* in, HRESULT* result);

  // Makes the two pins of the given classes (both or neither).
  template <class In, class Out, class Filter>
  static bool CreatePinPair(Filter* filter, const char* inName, LPCWSTR inPin, const char* outName, LPCWSTR outPin) {
    HRESULT hr = S_OK;
    if (!filter->m_pInput) {
      filter->m_pInput = new (std::nothrow) In(inName, filter, &hr, inPin);
      if (!filter->m_pInput || FAILED(hr)) {
        delete filter->m_pInput;
        filter->m_pInput = nullptr;
        return false;
      }
    }
    filter->m_pOutput = new (std::nothrow) Out(outName, filter, &hr, outPin);
    if (!filter->m_pOutput || FAILED(hr)) {
      delete filter->m_pOutput;
      filter->m_pOutput = nullptr;
      delete filter->m_pInput;
      filter->m_pInput = nullptr;
      return false;
    }
    return true;
  }

  friend class CTransformInputPin;
  friend class CTransformOutputPin;
  bool m_bEOSDelivered = false;
  bool m_bSampleSkipped = false;
  CCritSec m_csFilter;
  CCritSec m_csReceive;
  CTransformInputPin* m_pInput = nullptr;
  CTransformOutputPin* m_pOutput = nullptr;
};
