// Time Spy: logs the stamps of every sample through the instance's log
// category and passes the sample on.
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/PassThroughTransform.h"

namespace mediafilters {
namespace {

class CTimeSpy final : public CPassThroughTransform {
 public:
  CTimeSpy(IUnknown* outer, HRESULT* result) : CPassThroughTransform("Time Spy", outer, CLSID_TimeSpy, result) {}
  HRESULT Transform(IMediaSample* sample) override {
    REFERENCE_TIME start = 0, stop = 0;
    sample->GetTime(&start, &stop);
    Log().Log("Start %d - end %d", static_cast<int32_t>(start), static_cast<int32_t>(stop));
    return S_OK;
  }
};

}  // namespace

CUnknown* CreateTimeSpy(IUnknown* outer, HRESULT* result) { return CreateFilter<CTimeSpy>(outer, result); }

}  // namespace mediafilters
