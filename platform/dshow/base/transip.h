// CTransInPlaceFilter: a transform that works on the sample it receives and
// passes that same sample on. Pins "Input" and "Output".
//
// Allocators. Both sides use one allocator when they can: the input hands the
// upstream filter the downstream pin's allocator (GetAllocator), and an
// allocator the upstream filter chose is offered downstream (NotifyAllocator).
// Then no byte is copied: the buffer that arrives downstream is the one that
// came in. Only when the upstream allocator is read-only and the filter
// modifies data, or downstream refuses the upstream allocator, does the output
// keep an allocator of its own, and each sample is copied into it (Copy).
//
// Media types follow the other side: the input offers the types of the
// downstream pin, the output those of the upstream pin, and a type must be
// acceptable on both sides. When one side connects while the other is
// connected with a different type, the other side is reconnected (through the
// graph) with the new type; outside a graph that is VFW_E_NOT_IN_GRAPH.
//
// Threads and locks as CTransformFilter: Transform(sample) runs on the upstream
// streaming thread under m_csReceive.
#pragma once

#include "platform/dshow/base/transform.h"

class CTransInPlaceFilter;

class CTransInPlaceInputPin : public CTransformInputPin {
 public:
  CTransInPlaceInputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* result, LPCWSTR pinName);

  HRESULT GetAllocator(IMemAllocator** allocator) override;
  HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  // The downstream pin's types while the output is connected, else none.
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CompleteConnect(IPin* receiver) override;

 protected:
  CTransInPlaceFilter* m_pTIPFilter;
};

class CTransInPlaceOutputPin : public CTransformOutputPin {
 public:
  CTransInPlaceOutputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* result, LPCWSTR pinName);

  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  // The upstream pin's types while the input is connected, else none.
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CompleteConnect(IPin* receiver) override;

 protected:
  CTransInPlaceFilter* m_pTIPFilter;
};

class CTransInPlaceFilter : public CTransformFilter {
 public:
  // `modifiesData`: the filter writes into samples (a read-only upstream
  // allocator then cannot be shared).
  CTransInPlaceFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result = nullptr,
                      bool modifiesData = true);

  // "Input" and "Output".
  bool CreatePins() override;

  // In place: the subclass works on the sample itself.
  virtual HRESULT Transform(IMediaSample* sample) = 0;
  using CTransformFilter::Transform;
  HRESULT CheckTransform(const CMediaType*, const CMediaType*) override { return S_OK; }
  // An in-place filter has no types of its own.
  HRESULT GetMediaType(int, CMediaType*) override { return E_UNEXPECTED; }
  // The upstream allocator's count and size (at least one buffer of one byte).
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* receiver) override;
  HRESULT Receive(IMediaSample* sample) override;

  bool UsingDifferentAllocators() const;
  CTransInPlaceInputPin* InputPin() { return static_cast<CTransInPlaceInputPin*>(m_pInput); }
  CTransInPlaceOutputPin* OutputPin() { return static_cast<CTransInPlaceOutputPin*>(m_pOutput); }

 protected:
  // A copy of `source` in a buffer of the output allocator; null on failure.
  IMediaSample* Copy(IMediaSample* source);
  bool TypesMatch() const;

  friend class CTransInPlaceInputPin;
  friend class CTransInPlaceOutputPin;
  const bool m_bModifiesData;
};
