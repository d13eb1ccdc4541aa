// Flac Mux: the FLAC stream passed on byte for byte at consecutive positions
// from 0; nothing is written at the end.
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/MuxTransform.h"

namespace mediafilters {
namespace {

constexpr GUID MEDIASUBTYPE_FLAC = com::MakeGuid("0000F1AC-0000-0010-8000-00AA00389B71");

class CFlacMux final : public CMuxTransform {
 public:
  CFlacMux(IUnknown* outer, HRESULT* result) : CMuxTransform("Flac Mux", outer, CLSID_FlacMux, result) {}
  HRESULT CheckInputType(const CMediaType* type) override {
    return type->majortype == MEDIATYPE_Audio && type->subtype == MEDIASUBTYPE_FLAC ? S_OK : E_FAIL;
  }
};

}  // namespace

CUnknown* CreateFlacMux(IUnknown* outer, HRESULT* result) { return CreateFilter<CFlacMux>(outer, result); }

}  // namespace mediafilters
