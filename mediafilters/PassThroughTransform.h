// CPassThroughTransform: an in-place transform that takes every media type and
// passes samples unchanged until a subclass overrides Transform. Pins "Input"
// and "Output"; allocators, end of stream and flushing are the in-place base's.
// Transform runs on the upstream streaming thread under the receive lock.
#pragma once

#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/transip.h"

namespace mediafilters {

class CPassThroughTransform : public CTransInPlaceFilter {
 public:
  CPassThroughTransform(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result)
      : CTransInPlaceFilter(name, outer, clsid, result, true) {}
  HRESULT CheckInputType(const CMediaType*) override { return S_OK; }
  HRESULT CheckTransform(const CMediaType*, const CMediaType*) override { return S_OK; }
  HRESULT GetMediaType(int, CMediaType*) override { return E_UNEXPECTED; }
  HRESULT Transform(IMediaSample*) override { return S_OK; }

 protected:
  // A type the sample carries becomes the current type of both pins (the
  // filter's SetMediaType is not called); true, with the type, when it did.
  bool AdoptCarriedType(IMediaSample* sample, CMediaType* type) {
    if (!CarriedType(sample, type)) return false;
    if (m_pInput) m_pInput->CBasePin::SetMediaType(type);
    if (m_pOutput) m_pOutput->CBasePin::SetMediaType(type);
    return true;
  }
};

}  // namespace mediafilters
