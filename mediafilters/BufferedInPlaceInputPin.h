// CBufferedInPlaceInputPin: an in-place input pin that makes the upstream
// allocator keep at least two buffers (a filter that holds one sample while
// the next arrives needs them).
#pragma once

#include "platform/dshow/base/transip.h"

namespace mediafilters {

class CBufferedInPlaceInputPin : public CTransInPlaceInputPin {
 public:
  CBufferedInPlaceInputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* result, LPCWSTR pinName)
      : CTransInPlaceInputPin(objectName, filter, result, pinName) {}

  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override {
    HRESULT hr = CTransInPlaceInputPin::GetAllocatorRequirements(properties);
    if (SUCCEEDED(hr)) ++properties->cBuffers;
    return hr;
  }
  HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override {
    HRESULT hr = CTransInPlaceInputPin::NotifyAllocator(allocator, readOnly);
    if (FAILED(hr)) return hr;
    ALLOCATOR_PROPERTIES now{}, granted{};
    if (SUCCEEDED(allocator->GetProperties(&now)) && now.cBuffers == 1) {
      now.cBuffers = 2;
      allocator->SetProperties(&now, &granted);
    }
    return hr;
  }
};

}  // namespace mediafilters
